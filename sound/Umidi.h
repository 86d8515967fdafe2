#pragma once
// All sound goes through TMidi: one MIDI output opened at program start on
// the default output, notes and note strings turned into timed short
// messages on channel 1. Playing blocks the caller until the last note ends.
//
// A note string is two-digit decimal MIDI note numbers run together:
// "8687888990" is the notes 86, 87, 88, 89, 90.
//
// Timing: the messages of one figure go out on absolute deadlines counted
// from its first message, so sleeps never add up into drift. A figure is a
// player called on its own, or everything inside a TMidi::Figure scope
// (Audition: the A at 0, its Note Off at 500 ms, the figure from 1300 ms).
// Between two chords of an avalanche the timeline starts again after the
// message pump, unless the next chord starts within 20 ms of the end of the
// last one: late wake-ups then do not add up from one chord to the next.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Partition.h"
#include "SortieMidi.h"

class FilSortie;

class TMidi {
 public:
  // Etat := Ouvre(). With `sortie`, the output's life (FilSortie.h): its
  // preparation is waited for, the instrument handed to it, and every figure
  // asks it first to have the audio output open. It must outlive this.
  explicit TMidi(FilSortie* sortie = nullptr);

  std::int32_t Ouvre();  // opens the output (or shows that there is none), silences 16 channels
  std::int32_t Ferme();  // silences 16 channels, closes the output
  void Envoie(std::uint32_t message);  // one packed short message
  void Silence(std::uint8_t canal);    // All Notes Off on channel 1..16
  void JoueNote(std::uint8_t note, std::int32_t duree);
  void JoueArpege(const std::string& notes, std::int32_t duree);
  void JoueAccord(const std::string& notes, std::int32_t duree);
  void Bravo();   // right answer: 86..90 rising, 50 ms each
  void Erreur();  // wrong answer: 34..30 falling, 100 ms each
  void Hasard();  // give-up: ten random notes 72..95, 50 ms each

  // Something the caller does at a time of the figure (clearing a caption).
  struct Repere {
    std::chrono::milliseconds quand;
    std::function<void()> action;
  };
  // Plays a fixed figure on the current timeline (or a new one): handed
  // whole to the output when it renders ahead, else sent message by message
  // at its times. Either way this returns at the figure's end, running each
  // mark at its time (before the messages of that instant).
  void Joue(const Partition& p, const std::vector<Repere>& reperes = {});
  // What the last figure still has to sound stops with a short fade.
  void Coupe();
  // Figures played so far: a player can tell whether another played since.
  static std::uint64_t Figures();

  HMIDIOUT Handle = nullptr;
  std::int32_t Etat = 0;
  FilSortie* sortie() const { return sortie_; }

  // One timeline for everything played while it lives (scopes nest; the
  // outermost one counts). Leaving the outermost scope releases any note
  // still sounding, so an exception in the middle of a figure leaves none on.
  class Figure {
   public:
    Figure();
    ~Figure();
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;
  };
  // A silence of duree ms on the current timeline (starts one if none).
  static void Pause(std::int32_t duree);
  // The next message starts a new timeline (or, within 20 ms of the end
  // of the last note, goes on with this one): after a message pump, whose
  // handlers may have taken any time.
  static void Recommence();

 private:
  FilSortie* sortie_ = nullptr;
};

// The one instance, from program start to program end.
extern TMidi* Midi;
// At start-up, before any window is shown: creates and opens Midi on
// `sortie` (showing the "no device" box when there is none, after a stderr
// line saying why). With a PreparationMidi in progress on it, it waits for
// it first, at most 2 s.
void creeMidi(FilSortie* sortie = nullptr);

// Finds and readies the MIDI output (in the program: the sound module loaded,
// then for the embedded synthesiser its audio output opened, its soundfont
// loading behind; tens of milliseconds) on the output's worker (FilSortie.h) from construction on, so that this overlaps
// the building of the window. That thread makes no window call, and reads
// the environment and the locale: make it once nothing changes them any more
// (after the application object). creeMidi waits for it, at most 2 s; past
// that the program goes on without sound. Nothing, the destructor included,
// ever waits for it longer.
class PreparationMidi {
 public:
  explicit PreparationMidi(FilSortie& sortie);
  ~PreparationMidi();
  PreparationMidi(const PreparationMidi&) = delete;
  PreparationMidi& operator=(const PreparationMidi&) = delete;
  void attend();  // until the output is ready, known absent, or the bound has passed

 private:
  FilSortie& sortie_;
};
// At the end: releases any note still sounding, Ferme, destroys Midi, then
// lets its output's worker close the audio output (at most 1 s; nothing when
// it is already closed or its worker was abandoned). Safe to call twice;
// this is also the silence-and-close to run (from the GUI thread, not from
// inside a signal handler) when the program is asked to end by a signal.
// Players do nothing once Midi is null.
void fermeMidi();
