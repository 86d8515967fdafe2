/*
 * Builds finished series for tests, one fixed and one from given counts, both graded out of 20.
 */
#include "SerieExemple.h"

EtatSerie serieExemple() {
  EtatSerie e;
  e.exercice = 1;
  e.niveau = 1;
  e.questions = 9;
  e.justes = 8;
  e.fausses = 3;
  e.abandons = 1;
  e.reflexion = 78;
  // 12 is the judged answers, 8 + 3 + 1, not the 9 questions.
  e.moyenne = 20.0 * 8 / 12;
  return e;
}

EtatSerie serieJugee(int exercice, int niveau, int questions, int justes, int fausses, int abandons, double reflexion) {
  EtatSerie e;
  e.exercice = exercice;
  e.niveau = niveau;
  e.questions = questions;
  e.justes = justes;
  e.fausses = fausses;
  e.abandons = abandons;
  e.reflexion = reflexion;
  const int jugees = justes + fausses + abandons;
  e.moyenne = jugees == 0 ? EtatSerie::pasDeNote : 20.0 * justes / jugees;
  return e;
}
