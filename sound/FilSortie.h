#pragma once
// The MIDI output's life, on one worker thread for the whole run.
//
// At start the worker looks for the output (the list of Peripheriques.h: for
// the embedded synthesiser, its soundfont load and audio open) while the
// window is built. The start waits for it at most `borneDemarrage` after it
// began; past that the program goes on as with no device and the worker is
// abandoned: the GUI thread never again reads what it fills (its list and
// what the list opens stay the worker's), and nothing waits for it, the end
// of the program included. Stderr then says which step hung.
//
// Then, when the opened instrument has an audio output (SortieAudio), the
// same worker keeps it, through the states and transitions of EtatSortie.h
// (its diagram is there): our PulseAudio stream is corked after `repos` with
// nothing sounding and uncorked for the next figure, stalled (figures silent,
// one line) when its server asks for nothing for 2 s, and lost only when the
// server says so, then opened again ahead of the next figure; an output
// without a word of its own (FluidSynth's ALSA driver) is closed when idle
// and lost when its sample clock stands still for 1 s. Opening and closing,
// which can block on a hung server, happen only there, never on the GUI
// thread, and one output at most renders at a time. No lock of ours is held
// across a library call or a stderr line.
//
// Every function below is for the GUI thread. Waits are bounded on
// systeme()'s clock.
#include <chrono>
#include <memory>

#include "Diagnostic.h"
#include "EtatSortie.h"
#include "Instrument.h"
#include "Peripheriques.h"
#include "RegleSortie.h"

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
};
// In force for the next worker started (tests shorten them).
ReglagesFil& reglagesFil();

namespace filSortie {
// Starts the worker on this list (it tries each entry in order, present()).
void prepare(ListePeripheriques liste);
bool preparationEnCours();
// The list, once the worker has tried it; when it has not within the bound,
// an empty list (no device), after a stderr line naming the step that hung.
ListePeripheriques attendPreparation();

// Before a new list is looked through: the worker in force ends (termine),
// what was said about the last search is forgotten.
void nouvelleRecherche();
// Every failed step while looking for the output in force (the worker's
// search and the GUI thread's own).
Diagnostic& diagnostic();
// One stderr line on why there is no sound, unless already said.
void ditPourquoiSansSon();

// The instrument the program plays on: i itself, or, when it has an audio
// output, a front whose output's life the worker runs.
std::unique_ptr<Instrument> adopte(std::unique_ptr<Instrument> i);

// Ahead of a figure: the worker looks whether the output still renders and,
// when it is closed (idle, or lost), opens it; this waits at most
// borneFigure, counted from the start of an open already under way (so an
// open that hangs is not waited on again by every figure). When it stays
// closed the figure plays silently with its normal timing.
void avantFigure();
// Asks the worker to open the output if it is closed, without waiting (the
// pointer entered the window, a key was pressed: a figure may follow).
void bientot();
// What the worker does every `pas`, now, waiting (at most borneFigure) until
// it is done, and for an open or close under way to end.
void examine();
// Whether an audio output renders now (false without one).
bool audioOuvert();
// The state of the output in force (fermee without one).
EtatSortie etat();

// The end: the last messages heard and the output closed, at most borneFin;
// an abandoned or hung worker is left behind without waiting. Safe to call
// again; the next prepare or adopte starts a new worker.
void termine();
}  // namespace filSortie
