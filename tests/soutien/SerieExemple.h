#pragma once
// A series as a results line shows it: exercise 1, level 1, nine questions,
// eight right, three wrong, one give-up, 78 s of reflection, grade 13.33.
#include "EtatSerie.h"

EtatSerie serieExemple();
