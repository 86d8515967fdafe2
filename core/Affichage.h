#pragma once
// The texts of the six score labels (questions, right, wrong, give-ups,
// average reflection time, grade) and the grade computation.
#include <string>

#include "EtatSerie.h"
#include "Systeme.h"

struct TextesAffiche {
  std::string label3, label4, label5, label6, label7, label8;
};

// What affiche writes: the four counters, a bare reflection label, and the
// grade ("Note  :" alone while moyenne is 21).
TextesAffiche textesAffiche(const EtatSerie& e, const FormatsRegionaux& f);

struct TextesNote {
  std::string label8, label7;
};

// What note does after a judgement: moyenne recomputed, fin - debut added to
// reflexion when no question waits, and the grade and average texts. Never
// divides by zero: with no judgement moyenne stays 21 and the grade label is
// "Moyenne  : " alone; with no question counted (a reset during an ask) the
// average label is "Réflexion moy.: " alone.
TextesNote calculeNote(EtatSerie& e, const FormatsRegionaux& f);
