#pragma once
// The one place where the MIDI output is chosen: an ordered list of back
// ends, the first one present wins. By default: the embedded synthesiser,
// then an ALSA sequencer port, then none (no device).
#include <memory>
#include <string>
#include <vector>

#include "Instrument.h"

class FilSortie;

using ListePeripheriques = std::vector<std::unique_ptr<Peripherique>>;

ListePeripheriques peripheriquesParDefaut();

// The back ends that need the sound libraries, the head of the default list
// (CatalogueIntegre.cpp).
ListePeripheriques catalogueSon();

// Replaces the list for the next midiOutGetNumDevs / midiOutOpen (tests),
// forgets what was said about the last one, and hands back the list that
// was in force.
ListePeripheriques remplacePeripheriques(ListePeripheriques liste);
// Back to the default list.
void retablitPeripheriques();

// Hands the list in force to the output's worker, which tries it on its own
// thread (FilSortie.h).
void preparePeripheriques(FilSortie& fil);
// Takes the list back from fil's preparation, if one is under way, waiting
// for it, bounded: a worker that does not answer in time leaves an empty
// list (no device), its line already said.
void reprendPeripheriques(FilSortie& fil);

// The first present back end of the list in force, or null.
Peripherique* peripheriqueChoisi();
// What the GUI thread tries and opens the list's back ends with.
const ContexteSon& contexteListe();
// The first present back end after the chosen one, opened (the sequencer
// port, when the embedded synthesiser's soundfont turned out not to load),
// and its name; an empty instrument when there is none.
struct Relais {
  std::unique_ptr<Instrument> instrument;
  std::string nom;
};
Relais ouvreRelais();
// One stderr line on why there is no sound (every failed step while looking
// through the list in force), unless already said.
void ditPourquoiSansSon();
