#pragma once
// The two charts: the grade out of 20 with its moving average, and the mean
// reflection time, one colour per group of series (an exercise and level, or
// a learner when several files are open).
#include <QColor>
#include <QString>
#include <vector>

#include "Courbe.h"

class QChart;

struct CourbeGroupe {
  QString nom;
  QColor couleur;
  std::vector<PointCourbe> points;  // x: ms since 1970 (local time), y: NaN for no value
};

// Moving average over this many graded series, as for the trend.
constexpr std::size_t largeurMoyenne = 5;

// The n-th colour of the groups.
QColor couleurGroupe(std::size_t n);

// Replaces the chart's content. At most about `colonnes` points per group.
// Returns the number of points drawn (moving averages left out).
std::size_t remplitGraphique(QChart& graphique, const std::vector<CourbeGroupe>& groupes, std::size_t colonnes,
                             bool avecMoyenne, const QString& titreAxe, double maximum);
