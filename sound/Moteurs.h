#pragma once
// The back ends that need the sound libraries, in the order they are tried:
// the embedded synthesiser (FluidSynth and libpulse, loaded by name), then an
// ALSA sequencer port (RtMidi, in a module loaded when that port is tried).
// Every executable links them in (CatalogueIntegre.cpp).
#include "Peripheriques.h"

ListePeripheriques peripheriquesMoteurs();
