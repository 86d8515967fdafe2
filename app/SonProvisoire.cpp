// Stand-in for the MIDI output's start and end until the sound library has them.
#include "Audition.h"
#include "Umidi.h"

TMidi* Midi = nullptr;
void creeMidi() {}
void fermeMidi() {}
void demandeFin() {}
