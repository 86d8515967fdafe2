#pragma once
// The one place where the MIDI output is chosen: an ordered list of back
// ends, the first one present wins. By default: the embedded synthesiser,
// then an ALSA sequencer port, then none (no device).
#include <memory>
#include <vector>

#include "Instrument.h"

using ListePeripheriques = std::vector<std::unique_ptr<Peripherique>>;

ListePeripheriques peripheriquesParDefaut();

// Replaces the list for the next midiOutGetNumDevs / midiOutOpen (tests),
// and hands back the list that was in force.
ListePeripheriques remplacePeripheriques(ListePeripheriques liste);
// Back to the default list.
void retablitPeripheriques();

// The first present back end of the list in force, or null.
Peripherique* peripheriqueChoisi();
