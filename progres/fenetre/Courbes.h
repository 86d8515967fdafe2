#pragma once
// The curves of the charts from the open files: one group per exercise and
// level for one learner, one per learner for several; the colour stays with
// the learner (the file's own) or the exercise and level, whatever is kept.
#include <QColor>
#include <QString>
#include <vector>

#include "FichierOuvert.h"
#include "Graphiques.h"
#include "Synthese.h"

// A group as the legend lists it, and what stays the same across refreshes
// (a file, or an exercise and level) to keep it picked out.
struct GroupeCourbe {
  QString nom;
  QColor couleur;
  QString cle;
};

// The grades and the reflection times, group by group in the same order:
// the files', or the exercises' and levels'.
struct Courbes {
  std::vector<CourbeGroupe> notes, rapidites;
  std::vector<GroupeCourbe> groupes;
};

// The learners at `montres` (positions in fichiers), their series kept by
// the filter. The points' tooltips read the series where they are: draw the
// curves again whenever a file is read again.
Courbes courbesDe(const std::vector<FichierOuvert>& fichiers, const std::vector<std::size_t>& montres,
                  const Filtre& filtre);
