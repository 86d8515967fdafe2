#pragma once
// The one thread that renders the fixed figures for our PulseAudio stream:
// each figure handed over is rendered with FluidSynth as fast as the
// processor allows, through the end of its release tails, and written into
// the stream part by part (FluxPulse::ecrit: its first part at the server's
// read index, over what is queued). A new figure replaces the one being
// rendered and whatever is queued; coupe() ends what is queued with a short
// fade; vide() drops it. The stream's write callback only writes silence, so
// nothing else renders at the same time.
//
// States of the thread (one mutex, the standard library's, guards them):
//
//   attente --joue--> rendu --last part written--> attente
//      ^                |  --joue (a new figure)--> rendu (from its start)
//      |                |  --coupe / vide--------> attente
//      +----- fin ------+------ fin ------------> finie (the thread returns)
//
// coupe and vide in attente act on what the stream still holds. The
// synthesiser is touched by this thread only (pret() says when it exists);
// no lock of ours is held while FluidSynth renders or libpulse writes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Partition.h"

class FluxPulse;
extern "C" {
typedef struct _fluid_synth_t fluid_synth_t;
}

class RenduFigures {
 public:
  struct Reglages {
    int frequence = 44100;
    // Frames of the first part, written at once; each next part is as long
    // as all before it, up to `suivantes`.
    int premiere = 2048;
    int suivantes = 16384;
    // How long a figure's release may ring after its end, at most.
    std::chrono::milliseconds queue{1500};
    // The fade that ends what is queued.
    std::chrono::milliseconds fondu{10};
  };
  using Horloge = std::function<std::chrono::nanoseconds()>;
  // `synth` gives the synthesiser once it can render (null before).
  RenduFigures(std::function<fluid_synth_t*()> synth, Horloge horloge, Reglages r);
  ~RenduFigures();  // joins the thread; what it was rendering is left
  RenduFigures(const RenduFigures&) = delete;
  RenduFigures& operator=(const RenduFigures&) = delete;

  // The stream figures go to while it is open (null: none, figures are
  // dropped). Changing it waits until the thread has left the former one.
  void branche(FluxPulse* flux);
  void joue(const Partition& p);
  void coupe();
  // Drops what is queued and what is being rendered, once the thread has
  // stopped writing (so that a cork or a stall leaves nothing to play late).
  void vide();
  // Waits, at most `borne` (real time, on the output's worker), for the
  // thread to have nothing left to do.
  bool attendRepos(std::chrono::nanoseconds borne);
  int figuresRendues() const;

 private:
  enum class Ordre { rien, joue, coupe, vide, fin };
  void tourne();
  void ordonne(Ordre o, std::optional<Partition> p = std::nullopt);
  void rend(const Partition& p);
  void finitParFondu();
  bool interrompu();  // a new order came

  FluxPulse* flux_ = nullptr;  // under m_; the thread's copy while it works
  FluxPulse* enCours_ = nullptr;
  std::function<fluid_synth_t*()> synth_;
  Horloge horloge_;
  Reglages r_;

  mutable std::mutex m_;
  std::condition_variable cv_;
  Ordre ordre_ = Ordre::rien;
  bool occupe_ = false;
  bool fin_ = false;
  std::optional<Partition> suivante_;
  int rendues_ = 0;

  // The thread's own: the last figure, rendered in the stream's 16-bit
  // samples straight into this buffer, written to the stream from it and
  // kept for the fade (its frames rendered: `gardees_`), and when its first
  // part was written. The buffer serves every figure, grown to the longest so
  // far; its pages are touched only as far as a figure is rendered.
  std::unique_ptr<std::int16_t[]> figure_;
  std::int64_t capacite_ = 0;  // frames
  std::int64_t gardees_ = 0;
  std::chrono::nanoseconds ecrite_{0};
  std::thread fil_;
};
