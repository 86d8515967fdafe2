#include "PortAlsa.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <string>
#include <vector>

#include "Diagnostic.h"
#include "JournauxSon.h"
#include "RelaisBibliotheques.h"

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

// Whether the ALSA sequencer opens: RtMidi's constructor, which has no
// error callback yet, would write its failure on std::cerr before throwing.
// Asking ALSA first keeps that text off stderr without touching std::cerr;
// ALSA's own messages go to the diagnostic (JournauxSon.h).
std::string sequenceurAbsent() {
  snd_seq_t* seq = nullptr;
  const int r = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
  if (r < 0) return std::string("impossible d'ouvrir le séquenceur ALSA (") + snd_strerror(r) + ")";
  snd_seq_close(seq);
  return "";
}

// Errors while sending (the port went away) are the running program's.
void erreurEnvoi(RtMidiError::Type type, const std::string& texte, void*) {
  messageBibliotheque("RtMidi", texte, type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING);
}

void echec(Diagnostic& d, const std::string& raison) {
  const std::string dit = d.messages();
  d.echec("séquenceur ALSA", dit.empty() ? raison : raison + " (" + dit + ")");
}

// The first output port that is not "Midi Through", opened; null when there
// is none, or no ALSA sequencer at all (RtMidi then throws).
std::unique_ptr<RtMidiOut> premierPort(Diagnostic& d) {
  captureJournalAlsa();
  const EcouteBibliotheques ecoute(d);
  if (const std::string absent = sequenceurAbsent(); !absent.empty()) {
    echec(d, "absent: " + absent);
    return nullptr;
  }
  try {
    auto sortie = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Tonalites");
    sortie->setErrorCallback(&erreurEnvoi, nullptr);
    const unsigned n = sortie->getPortCount();
    for (unsigned i = 0; i < n; ++i) {
      if (sortie->getPortName(i).find("Midi Through") != std::string::npos) continue;
      sortie->openPort(i, "Tonalites");
      if (sortie->isPortOpen()) return sortie;
    }
    echec(d, n == 0 ? "présent, aucun port de sortie" : "présent, aucun port de sortie autre que Midi Through");
  } catch (const RtMidiError& e) {
    echec(d, std::string("absent: ") + e.what());
  }
  return nullptr;
}
}  // namespace

PeripheriquePortAlsa::PeripheriquePortAlsa() = default;
PeripheriquePortAlsa::~PeripheriquePortAlsa() = default;

bool PeripheriquePortAlsa::present(const ContexteSon& c) {
  if (!essaye_) {
    essaye_ = true;
    pret_ = premierPort(c.diag);
    trouve_ = pret_ != nullptr;
  }
  return trouve_;
}

std::unique_ptr<Instrument> PeripheriquePortAlsa::ouvre(const ContexteSon& c) {
  auto sortie = pret_ ? std::move(pret_) : premierPort(c.diag);
  if (!sortie) return nullptr;
  return std::make_unique<InstrumentPort>(std::move(sortie));
}
