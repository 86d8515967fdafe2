#pragma once
// The MIDI output's life: one object, created by main (tests make their own)
// and handed to what plays (TMidi) and what wakes the output (ReveilSon). It
// runs one worker thread at a time.
//
// At start the worker looks for the output (the list of Peripheriques.h: for
// the embedded synthesiser, its soundfont load and audio open) while the
// window is built. The start waits for it at most `borneDemarrage` after it
// began; past that the program goes on as with no device and the worker is
// abandoned: detached with an end request queued, it never again meets its
// owner (its list and what the list opens stay its own; it ends once its
// search does), and stderr says which step hung.
//
// Then, when the opened instrument has an audio output (SortieAudio), the
// same worker keeps it, through the states and transitions of EtatSortie.h
// (its diagram is there): our PulseAudio stream is corked after `repos` with
// nothing sounding and uncorked for the next figure, stalled (figures silent,
// one line) when its server asks for nothing for `blocage`, and lost only when the
// server says so, then opened again ahead of the next figure; an output
// without a word of its own (FluidSynth's ALSA driver) is closed when idle
// and lost when its sample clock stands still for `perte`. Opening and closing,
// which can block on a hung server, happen only there, never on the GUI
// thread, and one output at most renders at a time. When what sounds turns
// out never to be ready (a soundfont that fails to load behind the open
// output), the first figure after ends the worker and the program plays on
// from then on on the next back end of the list (the sequencer port), or on
// nothing; one stderr line says which.
//
// Threads, locks and what they share:
//   - the GUI thread calls every member below; the worker runs
//     OuvrierSortie::tourne (OuvrierSortie.h). Besides them, libpulse's main
//     loop renders the synthesiser (FluxPulse.h) and the soundfont loads on
//     its own thread (SynthFluide.h); neither touches what is shared here.
//   - what the two share is the worker's queue of requests and its
//     published state, under one mutex (OuvrierSortie.h says what it
//     guards): neither thread holds it across a library call (FluidSynth,
//     libpulse, ALSA), a search, a stderr line or a reading of the clock,
//     so the GUI thread's lock waits only for a few assignments. The last
//     activity is an atomic. No flag beside the state: the GUI thread's
//     requests (confie, figure, approche, examen, fin, abandon) are events of the
//     diagram (EtatSortie.h), handled in the order posted.
//   - the GUI thread waits for the worker only on a bounded wait, on the
//     services' clock in real slices of 10 ms at most: borneDemarrage for
//     the search, borneFigure for a request (from the start of an open or
//     close under way, when one is), borneFin for the end.
//   - the worker reads time only through the clock, and writes stderr only
//     through the sink, both of ServicesSortie, copied into what it holds:
//     never systeme(), never anything on main's stack. The back ends it
//     tries get the same services and a Diagnostic for their failed steps
//     (ContexteSon); the libraries' own messages reach that Diagnostic
//     through the relay of RelaisBibliotheques.h, none through a thread's
//     own state or a swapped stream.
//   - the end (termine, the destructor) waits for the worker at most
//     borneFin and joins it once it has said it is done; past the bound it is
//     detached with only what it holds by shared_ptr (its state, its copies of
//     the services, the instrument), so nothing it touches later is gone.
//
// Every member is for the GUI thread. Waits are bounded on the services'
// clock.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Diagnostic.h"
#include "EtatSortie.h"
#include "Instrument.h"
#include "Peripheriques.h"
#include "RegleSortie.h"
#include "ServicesSon.h"

class SortieAudio;

struct ReglagesFil {
  std::chrono::nanoseconds borneDemarrage = std::chrono::seconds(2);
  // Ahead of a figure, how long the GUI thread waits for an output to open:
  // the reference A must sound within 150 ms of the click.
  std::chrono::nanoseconds borneFigure = std::chrono::milliseconds(100);
  // Ahead of a question, how long it may wait for what sounds to be ready
  // (the soundfont loading), counted from the click; past that it is silent.
  std::chrono::nanoseconds bornePret = std::chrono::milliseconds(500);
  // At the end, for the last messages to be heard and the output to close.
  std::chrono::nanoseconds borneFin = std::chrono::seconds(1);
  // How often the worker looks at an open output (real time): a lost output
  // is noticed within regles.perte plus this.
  std::chrono::nanoseconds pas = std::chrono::milliseconds(250);
  ReglesSortie regles;
  // Every transition the worker takes, on its thread, as it takes it (tests).
  std::function<void(const TransitionSortie&)> trace;
};
class FilSortie {
 public:
  // The worker reads time and writes stderr lines only through `services`
  // (ServicesSon.h: tests pass their virtual clock and their capture).
  explicit FilSortie(ServicesSortie services = servicesDuProgramme(), ReglagesFil reglages = {});
  // termine().
  ~FilSortie();
  FilSortie(const FilSortie&) = delete;
  FilSortie& operator=(const FilSortie&) = delete;

  // Starts a worker on this list (it tries each entry in order, present()),
  // after ending the one in force.
  void prepare(ListePeripheriques liste);
  bool preparationEnCours() const;
  // The list, once the worker has tried it (empty without a preparation),
  // the failed steps of its search added to `diag`; when it has not within
  // the bound, nothing, after a stderr line naming the step that hung (and
  // the worker is abandoned).
  std::optional<ListePeripheriques> attendPreparation(Diagnostic& diag);

  // In force for the next worker started (tests shorten them).
  ReglagesFil& reglages() { return reglages_; }

  // What takes over when the adopted instrument turns out never to sound
  // (its soundfont did not load): the next back end of the list, opened.
  using Secours = std::function<Relais()>;
  // The instrument the program plays on: i itself, or, when it has an audio
  // output, a front whose output's life the worker runs, and which plays on
  // what `secours` gives if that output never becomes ready.
  std::unique_ptr<Instrument> adopte(std::unique_ptr<Instrument> i, Secours secours = {});

  // Ahead of a figure: the worker looks whether the output still renders and,
  // when it is closed (idle, or lost), opens it; this waits at most
  // borneFigure, counted from the start of an open already under way (so an
  // open that hangs is not waited on again by every figure). When it stays
  // closed the figure plays silently with its normal timing.
  // When what sounds is never to be ready (its soundfont failed to load),
  // the output's worker ends, the front plays on from then on on what
  // `secours` opens, or on nothing, and one stderr line says so.
  void avantFigure();
  // Asks the worker to open the output if it is closed, without waiting (the
  // pointer entered the window, a key was pressed: a figure may follow).
  void bientot();
  // What the worker does every `pas`, now, waiting (at most borneFigure) until
  // it is done, and for an open or close under way to end.
  void examine();
  // Whether an audio output renders now (false without one).
  bool audioOuvert() const;
  // The state of the worker in force (sansSortie without one).
  EtatSortie etat() const;

  // The end: the last messages heard and the output closed, at most borneFin;
  // an abandoned or hung worker is left behind without waiting. Safe to call
  // again; the next prepare or adopte starts a new worker.
  void termine();

 private:
  struct Courant;
  struct Jeu;
  void lance(std::optional<ListePeripheriques> liste);
  void lache(bool rejoindre);
  void passeAuSecours(const std::string& pourquoi);

  ServicesSortie services_;
  ReglagesFil reglages_;
  std::unique_ptr<Courant> courant_;
  // What the GUI thread alone knows of the worker in force: a search whose
  // list it has not taken back yet, and the audio output handed over (its
  // attendPret is the GUI thread's to call; the worker releases it only at
  // the end, which this thread starts).
  bool aRendre_ = false;
  SortieAudio* audio_ = nullptr;
  // What the front plays on, and the rest of the list: the GUI thread's.
  std::shared_ptr<Jeu> jeu_;
};
