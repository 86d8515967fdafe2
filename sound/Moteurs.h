#pragma once
// The back ends that need the sound libraries (FluidSynth, RtMidi, ALSA), in
// the order they are tried: the embedded synthesiser, then an ALSA sequencer
// port. The program loads them as a module on the output's worker
// (CatalogueModule.cpp), so that starting the program does not wait for
// those libraries to load; tests and benchmarks link them in
// (CatalogueIntegre.cpp).
#include "Peripheriques.h"

ListePeripheriques peripheriquesMoteurs();

// What the module exports, by this name: fills *liste with peripheriquesMoteurs().
extern "C" void tonalites_peripheriques(ListePeripheriques* liste);
