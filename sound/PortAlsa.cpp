#include "PortAlsa.h"

#include <rtmidi/RtMidi.h>

#include <iostream>
#include <sstream>
#include <string>
#include <streambuf>
#include <vector>

#include "Diagnostic.h"
#include "JournauxSon.h"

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

// RtMidi writes its errors to std::cerr before it throws: that text is kept
// off stderr (the exception carries the same, which goes to the diagnostic).
template <class F>
auto sansMessages(std::string& ecrit, F f) {
  std::stringbuf tampon;
  std::streambuf* avant = std::cerr.rdbuf(&tampon);
  struct Retablit {
    std::streambuf* b;
    std::stringbuf& t;
    std::string& ecrit;
    ~Retablit() {
      std::cerr.rdbuf(b);
      ecrit = t.str();
    }
  } retablit{avant, tampon, ecrit};
  return f();
}

// Errors while sending (the port went away) are the running program's.
void erreurEnvoi(RtMidiError::Type type, const std::string& texte, void*) {
  messageBibliotheque("RtMidi", texte, type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING);
}

void echec(const std::string& raison) {
  if (Diagnostic* d = diagnosticEnCours()) {
    const std::string dit = d->messages();
    d->echec("séquenceur ALSA", dit.empty() ? raison : raison + " (" + dit + ")");
  }
}

// The first output port that is not "Midi Through", opened; null when there
// is none, or no ALSA sequencer at all (RtMidi then throws).
std::unique_ptr<RtMidiOut> premierPort() {
  captureJournauxSon();
  std::string ecrit;
  try {
    auto sortie = sansMessages(ecrit, [] { return std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Tonalites"); });
    sortie->setErrorCallback(&erreurEnvoi, nullptr);
    const unsigned n = sortie->getPortCount();
    for (unsigned i = 0; i < n; ++i) {
      if (sortie->getPortName(i).find("Midi Through") != std::string::npos) continue;
      sortie->openPort(i, "Tonalites");
      if (sortie->isPortOpen()) return sortie;
    }
    echec(n == 0 ? "présent, aucun port de sortie" : "présent, aucun port de sortie autre que Midi Through");
  } catch (const RtMidiError& e) {
    echec(std::string("absent: ") + e.what());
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
