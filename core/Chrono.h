#pragma once
// Reflection time: the whole seconds of the local clock that pass between the
// moment a question begins to wait and its right answer or give-up.
#include "EtatSerie.h"

class Systeme;

// Reads the clock: heure := hour * 3600 + minute * 60 + second of the local
// time of day (milliseconds dropped), remembering the reading behind it.
void maj(EtatSerie& e, Systeme& s);

// debut := heure (the reading of the last maj).
void marqueDebut(EtatSerie& e);

// fin := debut + the number of whole-second boundaries of the clock passed
// since debut, counted on the monotonic clock from the last maj, so that
// midnight or a clock change in between does not falsify it.
void marqueFin(EtatSerie& e);
