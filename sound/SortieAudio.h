#pragma once
// An instrument whose sound goes out through an audio output that can be
// closed and opened again while the instrument lives (the embedded
// synthesiser and its audio driver). Only the output's worker (FilSortie.h)
// calls these, one at a time; the instrument's messages keep coming from the
// GUI thread meanwhile.
#include <chrono>
#include <cstdint>
#include <string>

class Diagnostic;

class SortieAudio {
 public:
  virtual ~SortieAudio() = default;
  // Opens the first audio output that works, and starts rendering. False
  // when none opens (the reasons go to diag).
  virtual bool ouvreAudio(Diagnostic& diag) = 0;
  // Stops rendering and closes the output. Can block for as long as a hung
  // sound server keeps it.
  virtual void fermeAudio() = 0;
  virtual bool audioOuvert() const = 0;
  // Frames rendered so far: stands still when nothing renders.
  virtual std::int64_t echantillons() const = 0;
  // Before an output renders again: the messages still waiting are dropped,
  // every voice is silenced (notes left held when the output stopped), and
  // the clock starts again from now.
  virtual void reprend() = 0;
  // Waits, bounded, for the messages already sent to be rendered (the last
  // All Notes Off of the program's end).
  virtual void laisseFinir() = 0;
  // The audio output in use or last used ("pulseaudio"); "" before any.
  virtual std::string nomAudio() const = 0;

  // An output with a word of its own on its state (our PulseAudio stream):
  // lost only when it says so, stalled when it shows no progress. The others
  // (FluidSynth's ALSA driver) are judged by their sample clock.
  struct Signaux {
    bool suivis = false;
    bool perdue = false;
    // On the worker's clock: the server's last sign of progress (a request
    // for data, or a timing report whose read index moved: a server holding
    // a whole figure asks for nothing until it has played most of it).
    std::chrono::nanoseconds derniereDemande{0};
  };
  virtual Signaux signaux() const { return {}; }
  // Idle without closing: false when the output cannot (then it is closed).
  virtual bool veille() { return false; }
  virtual void reveil() {}
  // While stalled, messages and figures are dropped rather than played
  // late, and what the output still holds is dropped on entering the stall.
  virtual void muette(bool) {}
  // Waits at most `borne` (real time, on the GUI thread ahead of a figure)
  // for what sounds to be ready (a soundfont loading).
  enum class Pret { oui, pasEncore, jamais };
  virtual Pret attendPret(std::chrono::nanoseconds) { return Pret::oui; }
  // After jamais: why ("soundfont …: chargement refusé").
  virtual std::string pourquoiJamais() const { return ""; }
};
