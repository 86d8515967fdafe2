#pragma once
// The synthesiser's making: the soundfont's file checked (its header, read
// without FluidSynth), then FluidSynth's library loaded with its settings,
// the synthesiser created and its soundfont loaded, either at once (offline)
// or on a thread of its own behind an open output (tens of ms; FluidSynth's
// load holds the synthesiser's lock for its whole length, so nothing renders
// through it until synth() gives it). The library and the settings come
// sooner when FluidSynth's own audio driver is opened (reglages()). The
// outcome is kept for whoever asks (attendPret, pourquoiJamais); the loading
// thread writes nothing.
//
// States: enCours --loaded--> fait; enCours --refused--> echoue (both final).
// One standard mutex guards the state, another the settings' making;
// synth() is an acquire load.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ReglagesSynth.h"
#include "SortieAudio.h"

class Diagnostic;
extern "C" {
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
}

class ChargeurSoundfont {
 public:
  explicit ChargeurSoundfont(const ReglagesSynth& r) : r_(r) {}
  // Waits for a load under way (it cannot be interrupted), then deletes the
  // synthesiser and the settings.
  ~ChargeurSoundfont();
  ChargeurSoundfont(const ChargeurSoundfont&) = delete;
  ChargeurSoundfont& operator=(const ChargeurSoundfont&) = delete;

  // The soundfont's file readable and a SoundFont.
  bool prepare(Diagnostic& diag);
  // FluidSynth's library loaded and the settings made, once, from any
  // thread (the output's worker for FluidSynth's driver, the loader): null,
  // said to diag, when the library does not load.
  fluid_settings_t* reglages(Diagnostic& diag);
  // The synthesiser and its soundfont, now: whether they loaded.
  bool chargeMaintenant(Diagnostic& diag);
  // The same on a thread of its own.
  void chargeEnFond();
  // Waits for a load under way to end (before what renders goes).
  void attendFin();

  // The synthesiser once its soundfont is loaded, else null.
  fluid_synth_t* synth() const { return pret_.load(std::memory_order_acquire) ? synth_ : nullptr; }
  // Waits at most `borne` for the load's outcome.
  SortieAudio::Pret attendPret(std::chrono::nanoseconds borne);
  std::string pourquoiJamais() const;  // after jamais: why

 private:
  bool charge(Diagnostic& diag);
  void finit(bool charge, std::string pourquoi);

  ReglagesSynth r_;
  std::mutex mr_;  // guards settings_'s making
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  std::atomic<bool> pret_{false};
  enum class Etat { enCours, fait, echoue };
  mutable std::mutex m_;
  std::condition_variable fini_;
  Etat etat_ = Etat::enCours;
  std::string pourquoi_;
  std::thread fil_;
};
