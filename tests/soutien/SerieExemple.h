#pragma once
// A series as a results line shows it: exercise 1, level 1, nine questions,
// eight right, three wrong, one give-up, 78 s of reflection, grade 13.33.
#include "EtatSerie.h"

EtatSerie serieExemple();

// A judged series: its grade is the trainer's (20 x right / judged, none
// when nothing was judged).
EtatSerie serieJugee(int exercice, int niveau, int questions, int justes, int fausses, int abandons, double reflexion);
