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
  e.moyenne = 20.0 * 8 / 12;
  return e;
}
