#pragma once
// The two charts: the grade out of 20 with its moving average, and the mean
// reflection time, one colour per group of series (an exercise and level, or
// a learner when several files are open). The chart's own legend stays
// hidden: the window's list shows the groups with their full names.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "Courbe.h"

class QChart;

struct CourbeGroupe {
  QString nom;
  QColor couleur;
  std::vector<PointCourbe> points;  // x: ms since 1970 (local time), y: NaN for no value
  // What the tooltip of the point at this position in `points` says; made
  // only when the pointer is on it (a text per point costs more than the chart).
  std::function<QString(std::size_t)> info;
};

// Moving average over this many graded series, as for the trend.
constexpr std::size_t largeurMoyenne = 5;

// The colours, distinct on white and from one another: enough for a class of
// 25 before one comes back.
constexpr std::size_t nombreCouleurs = 26;
QColor couleurGroupe(std::size_t n);
// An exercise and level keep their colour whatever is shown beside them.
QColor couleurExercice(int exercice, int niveau);
// The other groups, when one is picked out.
QColor couleurEstompee();

// Replaces the chart's content. At most about `colonnes` points per group.
// `misEnAvant`: the group drawn on top in its colour, the others greyed.
// Returns the number of points drawn (moving averages left out); with no
// point, the chart is left empty, without axes.
std::size_t remplitGraphique(QChart& graphique, const std::vector<CourbeGroupe>& groupes, std::size_t colonnes,
                             bool avecMoyenne, const QString& titreAxe, double maximum,
                             std::optional<std::size_t> misEnAvant = std::nullopt);

// A round step for an axis from 0 to `maximum` with at most `marques` steps:
// 1, 2 or 5 times a power of ten.
double pasRond(double maximum, int marques);
