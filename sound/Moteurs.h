#pragma once
// The back ends that need the sound libraries (FluidSynth, RtMidi, ALSA), in
// the order they are tried: the embedded synthesiser, then an ALSA sequencer
// port. Every executable links them in (CatalogueIntegre.cpp): loading them
// as a module behind the window gained nothing measurable at start-up.
#include "Peripheriques.h"

ListePeripheriques peripheriquesMoteurs();
