// The sequencer port's module (ModuleSequenceur.h): the first ALSA sequencer
// output port that is not "Midi Through", reached through RtMidi. Only its
// entry point is visible; what the libraries say goes to the program's relay.
#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Instrument.h"
#include "ModuleSequenceur.h"

namespace {
std::atomic<RelaisMessages> relaisProgramme{nullptr};

void dit(const char* source, const std::string& texte, bool grave) {
  if (const RelaisMessages r = relaisProgramme.load()) r(source, texte.c_str(), grave);
}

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
// ALSA's own messages go to the program's relay (its handler is the
// program's, JournauxSon.h).
std::string sequenceurAbsent() {
  snd_seq_t* seq = nullptr;
  const int r = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
  if (r < 0) return std::string("impossible d'ouvrir le séquenceur ALSA (") + snd_strerror(r) + ")";
  snd_seq_close(seq);
  return "";
}

// Errors while sending (the port went away) are the running program's.
void erreurEnvoi(RtMidiError::Type type, const std::string& texte, void*) {
  dit("RtMidi", texte, type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) Instrument* TONALITES_POINT_ENTREE_SEQUENCEUR(
    RelaisMessages relais, std::string* pourquoi) {
  relaisProgramme.store(relais);
  if (const std::string absent = sequenceurAbsent(); !absent.empty()) {
    *pourquoi = "absent: " + absent;
    return nullptr;
  }
  try {
    auto sortie = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Tonalites");
    sortie->setErrorCallback(&erreurEnvoi, nullptr);
    const unsigned n = sortie->getPortCount();
    for (unsigned i = 0; i < n; ++i) {
      if (sortie->getPortName(i).find("Midi Through") != std::string::npos) continue;
      sortie->openPort(i, "Tonalites");
      if (sortie->isPortOpen()) return new InstrumentPort(std::move(sortie));
    }
    *pourquoi = n == 0 ? "présent, aucun port de sortie" : "présent, aucun port de sortie autre que Midi Through";
  } catch (const RtMidiError& e) {
    *pourquoi = std::string("absent: ") + e.what();
  }
  return nullptr;
}
