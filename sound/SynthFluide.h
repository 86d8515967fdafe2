#pragma once
// The embedded synthesiser: FluidSynth on the system's General MIDI
// soundfont, made and loaded by its ChargeurSoundfont (on a thread of its own
// once an output is open: a device is there as soon as the file is a
// readable SoundFont and an audio output opens; a figure waits for the load
// instead, bounded, attendPret).
//
// On PulseAudio the output is our own stream (FluxPulse): each fixed figure
// is rendered whole, ahead, by one thread (RenduFigures) and written into it,
// so that the server holds every note of it at its place; single messages
// there only end what is queued (All Notes Off: a short fade).
//
// On ALSA (no sound server) FluidSynth's own driver renders, message by
// message: each takes effect at its send time plus one constant latency,
// counted on the synthesiser's own sample clock (CalageSon), so heard onsets
// keep the MIDI timing whatever the audio buffer size, and a figure keeps its
// rhythm when the output falls behind. Offline (no driver list), nothing
// renders by itself: whoever calls rend() drives the clock, and time 0 of the
// sample clock is the moment of creation on systeme().monotone().
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CalageSon.h"
#include "FluxPulse.h"
#include "ChargeurSoundfont.h"
#include "Instrument.h"
#include "ReglagesSynth.h"
#include "RenduFigures.h"
#include "ServicesSon.h"
#include "SortieAudio.h"

extern "C" {
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;
}

class SynthFluide : public Instrument, public SortieAudio {
 public:
  // Null when the soundfont is missing, unreadable or not a SoundFont (with
  // drivers; offline: when it does not load) or, with drivers, none opens.
  // Each failed step (the soundfont, every audio output tried) is said to
  // diag; a load that fails later is kept for attendPret (jamais) and
  // pourquoiJamais, and nothing sounds through the synthesiser.
  static std::unique_ptr<SynthFluide> cree(const ReglagesSynth& r, Diagnostic& diag);
  // With its driver still open: waits for the last scheduled events, then
  // deletes driver, then synth. The output's worker closes the driver first,
  // so that this never waits on a sound server on the GUI thread.
  ~SynthFluide() override;
  SynthFluide(const SynthFluide&) = delete;
  SynthFluide& operator=(const SynthFluide&) = delete;

  // With drivers, a message sent while no driver renders is dropped: it
  // would otherwise sound late, whenever an output opens again.
  void envoie(std::uint32_t message) override;
  // Placed on the sample clock from `prevu` (at most now): a sender woken
  // late still lands on its grid, up to the latency's margin; later than
  // that, the note starts late and CalageSon shifts the rest of its figure.
  void envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) override;
  SortieAudio* audio() override { return reglages_.pilotes.empty() ? nullptr : this; }
  // On our PulseAudio stream: rendered ahead and written whole (silent while
  // the stream is closed or stalled). Elsewhere: false, message by message.
  bool joueFigure(const Partition& p, std::chrono::nanoseconds debut) override;
  void coupe() override;

  // SortieAudio: the driver's life (see SortieAudio.h).
  bool ouvreAudio(Diagnostic& diag) override { return ouvrePilote(diag); }
  void fermeAudio() override;
  bool audioOuvert() const override { return rend_.load(); }
  std::int64_t echantillons() const override { return rendus_.load(); }
  void reprend() override;
  void laisseFinir() override;
  std::string nomAudio() const override { return pilote_; }
  Signaux signaux() const override;
  bool veille() override;
  void reveil() override;
  void muette(bool m) override;
  Pret attendPret(std::chrono::nanoseconds borne) override { return chargeur_.attendPret(borne); }
  std::string pourquoiJamais() const override { return chargeur_.pourquoiJamais(); }

  // Offline: renders n frames of stereo audio into gauche and droite.
  void rend(int n, float* gauche, float* droite);

  double latenceMs() const { return 1000.0 * reglages_.latenceEchantillons() / reglages_.frequence; }
  const std::string& pilote() const { return pilote_; }  // "" offline
  int enRetard() const { return enRetard_.load(); }  // events that arrived after their time
  // Figures written whole into our stream so far.
  int figuresEcrites() const { return rendu_ ? rendu_->figuresRendues() : 0; }
  // Waits for the soundfont's load, at most `borne`: whether it is loaded.
  bool attendSoundfont(std::chrono::milliseconds borne) { return chargeur_.attendPret(borne) == Pret::oui; }

 private:
  explicit SynthFluide(const ReglagesSynth& r);
  bool ouvrePilote(Diagnostic& diag);
  static int rappelAudio(void* donnees, int len, int nfx, float* fx[], int nout, float* out[]);
  void appliqueEcheances(std::chrono::nanoseconds maintenant);
  // The mapping for an output through `pilote` ("" offline), with sample
  // rendus_ now; only while no driver renders.
  void nouveauCalage(const std::string& pilote);
  CalageSon::Reglages reglagesCalage(const std::string& pilote) const;

  static constexpr int bloc = 64;  // FluidSynth renders in blocks of 64 frames
  struct Evenement {
    std::chrono::nanoseconds envoi;  // on systeme().monotone()
    std::uint32_t message;
  };

  ReglagesSynth reglages_;
  // The settings and the synthesiser with its soundfont (loaded behind an
  // open output); it outlives everything below that renders through it.
  ChargeurSoundfont chargeur_;
  fluid_audio_driver_t* driver_ = nullptr;  // FluidSynth's driver (ALSA)
  std::unique_ptr<FluxPulse> flux_;         // or our stream; either one is the worker's
  // Renders the figures for our stream, from creation to the end (null
  // without PulseAudio in the list).
  std::unique_ptr<RenduFigures> rendu_;
  std::atomic<bool> pulse_{false};  // our stream is open: figures go to it
  std::atomic<bool> rend_{false};  // a driver is open and renders
  std::atomic<bool> muet_{false};  // the output is stalled: messages are dropped
  std::string pilote_;

  std::mutex verrou_;
  std::deque<Evenement> file_;   // in send order
  std::atomic<std::int64_t> rendus_{0};  // samples rendered so far
  std::atomic<int> enRetard_{0};
  // Send time to sample (driver mode: followed from the driver's calls;
  // offline: sample 0 is the creation). Used by the rendering thread, and
  // replaced by reprend() only while no driver renders.
  std::unique_ptr<CalageSon> calage_;
};

#include "PeripheriqueSynth.h"  // its entry in the list of outputs
