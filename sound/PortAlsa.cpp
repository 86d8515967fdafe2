#include "PortAlsa.h"

#include <rtmidi/RtMidi.h>

#include <iostream>
#include <streambuf>
#include <vector>

#include "AlsaMuet.h"

namespace {
// An opened port; RtMidi errors while sending are dropped like any failed send.
class InstrumentPort : public Instrument {
 public:
  explicit InstrumentPort(std::unique_ptr<RtMidiOut> sortie) : sortie_(std::move(sortie)) {}
  void envoie(std::uint32_t message) override {
    const auto statut = static_cast<unsigned char>(message & 0xFF);
    std::vector<unsigned char> octets{statut, static_cast<unsigned char>(message >> 8 & 0x7F)};
    const int type = statut & 0xF0;
    if (type != 0xC0 && type != 0xD0) octets.push_back(static_cast<unsigned char>(message >> 16 & 0x7F));
    try {
      sortie_->sendMessage(&octets);
    } catch (const RtMidiError&) {
    }
  }

 private:
  std::unique_ptr<RtMidiOut> sortie_;
};

// RtMidi writes its errors to std::cerr before it throws; here a missing
// sequencer is an expected outcome, so that text is kept out of the way.
template <class F>
auto sansMessages(F f) {
  struct Muet : std::streambuf {
    int overflow(int c) override { return c; }
  } muet;
  std::streambuf* avant = std::cerr.rdbuf(&muet);
  struct Retablit {
    std::streambuf* b;
    ~Retablit() { std::cerr.rdbuf(b); }
  } retablit{avant};
  return f();
}

void ignoreErreur(RtMidiError::Type, const std::string&, void*) {}

// The first output port that is not "Midi Through", opened; null when there
// is none, or no ALSA sequencer at all (RtMidi then throws).
std::unique_ptr<RtMidiOut> premierPort() {
  tairAlsa();
  try {
    auto sortie = sansMessages([] { return std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Tonalites"); });
    sortie->setErrorCallback(&ignoreErreur, nullptr);
    const unsigned n = sortie->getPortCount();
    for (unsigned i = 0; i < n; ++i) {
      if (sortie->getPortName(i).find("Midi Through") != std::string::npos) continue;
      sortie->openPort(i, "Tonalites");
      if (sortie->isPortOpen()) return sortie;
    }
  } catch (const RtMidiError&) {
  }
  return nullptr;
}
}  // namespace

PeripheriquePortAlsa::PeripheriquePortAlsa() = default;
PeripheriquePortAlsa::~PeripheriquePortAlsa() = default;

bool PeripheriquePortAlsa::present() {
  if (!essaye_) {
    essaye_ = true;
    pret_ = premierPort();
    trouve_ = pret_ != nullptr;
  }
  return trouve_;
}

std::unique_ptr<Instrument> PeripheriquePortAlsa::ouvre() {
  auto sortie = pret_ ? std::move(pret_) : premierPort();
  if (!sortie) return nullptr;
  return std::make_unique<InstrumentPort>(std::move(sortie));
}
