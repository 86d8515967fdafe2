#include "ChargeurSoundfont.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Diagnostic.h"
#include "FonctionsFluide.h"
#include "JournauxSon.h"
#include "LecteurPolice.h"
#include "PoliceReduite.h"
#include "Portillon.h"
#include "RelaisBibliotheques.h"

ChargeurSoundfont::~ChargeurSoundfont() {
  attendFin();
  if (synth_ != nullptr) fluide().delete_fluid_synth(synth_);
  if (settings_ != nullptr) fluide().delete_fluid_settings(settings_);
}

void ChargeurSoundfont::attendFin() {
  if (fil_.joinable()) fil_.join();
}

bool ChargeurSoundfont::prepare(Diagnostic& diag) {
  const std::string etape = "soundfont " + r_.soundfont;
  diag.etape(etape);
  // Only a SoundFont file: FluidSynth hands anything else to its DLS loader,
  // which complains about a file that is neither.
  if (access(r_.soundfont.c_str(), R_OK) != 0) {
    diag.echec(etape, std::strerror(errno));
    return false;
  }
  if (!fichierSoundfont(r_.soundfont)) {
    diag.echec(etape, "pas un fichier SoundFont");
    return false;
  }
  return true;
}

fluid_settings_t* ChargeurSoundfont::reglages(Diagnostic& diag) {
  std::lock_guard<std::mutex> l(mr_);
  if (settings_ != nullptr) return settings_;
  // The library (loaded here on the first call): without it, no synthesiser.
  if (const ChargementFluide& bibliotheque = chargementFluide(); !bibliotheque) {
    diag.echec("FluidSynth", bibliotheque.pourquoi);
    return nullptr;
  }
  captureJournalFluide();
  captureJournalAlsa();  // the library came with FluidSynth's, for its ALSA driver
  settings_ = fluide().new_fluid_settings();
  if (settings_ == nullptr) {
    diag.echecAvecMessages("FluidSynth", "réglages non créés");
    return nullptr;
  }
  fluide().fluid_settings_setnum(settings_, "synth.sample-rate", r_.frequence);
  fluide().fluid_settings_setnum(settings_, "synth.gain", r_.gain);
  fluide().fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  // 64 voices, not 256: a four-note chord takes eight (stereo samples), and
  // past 64 the oldest released tails give way first.
  fluide().fluid_settings_setint(settings_, "synth.polyphony", 64);
  fluide().fluid_settings_setint(settings_, "audio.period-size", r_.taillePeriode());
  fluide().fluid_settings_setint(settings_, "audio.periods", r_.periodes);
  return settings_;
}

bool ChargeurSoundfont::charge(Diagnostic& diag) {
  fluid_settings_t* reglagesFluide = reglages(diag);
  if (reglagesFluide == nullptr) return false;
  synth_ = fluide().new_fluid_synth(reglagesFluide);
  if (synth_ == nullptr) {
    diag.echecAvecMessages("FluidSynth", "synthétiseur non créé");
    return false;
  }
  // The file is read through a view holding the piano's preset alone
  // (LecteurPolice.h): FluidSynth builds no other preset. Without the
  // presets' reset, which would select one on all 16 channels: the program
  // plays the piano on channel 1 only, so with dynamic loading only its
  // samples are read.
  if (fluid_sfloader_t* piano = nouveauLecteurPiano(reglagesFluide)) fluide().fluid_synth_add_sfloader(synth_, piano);
  const int id = fluide().fluid_synth_sfload(synth_, r_.soundfont.c_str(), 0);
  const bool ok = id != FLUID_FAILED &&
                  fluide().fluid_synth_program_select(synth_, 0, id, banquePiano, programmePiano) == FLUID_OK;
  if (!ok) diag.echecAvecMessages("soundfont " + r_.soundfont, "chargement refusé");
  diag.oublieMessages();
  // A period of silence rendered before the synthesiser is handed over: the
  // first render writes FluidSynth's mixing buffers and its effects' delay
  // lines for the first time, which would otherwise fall on the first
  // figure's first part, between the click and its sound. No note plays, so
  // the effects' state stays silent.
  if (ok) {
    std::vector<std::int16_t> silence(static_cast<std::size_t>(2 * r_.taillePeriode()));
    fluide().fluid_synth_write_s16(synth_, r_.taillePeriode(), silence.data(), 0, 2, silence.data(), 1, 2);
  }
  // From now on what renders goes through the synthesiser: the load, which
  // holds its lock, is over.
  if (ok) pret_.store(true, std::memory_order_release);
  return ok;
}

bool ChargeurSoundfont::chargeMaintenant(Diagnostic& diag) {
  const bool ok = charge(diag);
  finit(ok, "");
  return ok;
}

void ChargeurSoundfont::chargeEnFond() {
  // At normal priority: at nice 10, two busy loops on two cores left it a
  // twentieth of a core, and the first question waited for it.
  fil_ = std::thread([this] {
    attendChargements(std::chrono::seconds(1));  // behind the window's first frame (Portillon.h)
    Diagnostic d;
    bool ok;
    {
      const EcouteBibliotheques ecoute(d);
      ok = charge(d);
    }
    // The soundfont's parse freed most of what it allocated in this thread's
    // own malloc arena, which keeps those pages resident: give them back.
    malloc_trim(0);
    finit(ok, d.ligne());
  });
}

void ChargeurSoundfont::finit(bool charge, std::string pourquoi) {
  std::lock_guard<std::mutex> l(m_);
  etat_ = charge ? Etat::fait : Etat::echoue;
  pourquoi_ = std::move(pourquoi);
  fini_.notify_all();
}

SortieAudio::Pret ChargeurSoundfont::attendPret(std::chrono::nanoseconds borne) {
  std::unique_lock<std::mutex> l(m_);
  fini_.wait_for(l, borne, [this] { return etat_ != Etat::enCours; });
  switch (etat_) {
    case Etat::fait:
      return SortieAudio::Pret::oui;
    case Etat::echoue:
      return SortieAudio::Pret::jamais;
    case Etat::enCours:
      break;
  }
  return SortieAudio::Pret::pasEncore;
}

std::string ChargeurSoundfont::pourquoiJamais() const {
  std::lock_guard<std::mutex> l(m_);
  return pourquoi_;
}
