/*
 * Prepares a curve's points for drawing, with NaN in y marking a gap. Each function returns new
 * points and leaves its input alone.
 */
#include "Courbe.h"

#include <algorithm>
#include <cmath>
#include <deque>

std::vector<PointCourbe> moyenneMobile(std::span<const PointCourbe> points, std::size_t largeur) {
  std::vector<PointCourbe> sortie;
  std::deque<double> fenetre;
  double somme = 0;
  for (const auto& p : points) {
    if (std::isnan(p.y)) continue;
    fenetre.push_back(p.y);
    // The running sum spares adding up the window again at each point. With largeur 3, values 1,
    // 2, 3, 4 give 1, 1.5, 2, 3.
    somme += p.y;
    if (fenetre.size() > largeur) {
      somme -= fenetre.front();
      fenetre.pop_front();
    }
    sortie.push_back({p.x, somme / static_cast<double>(fenetre.size())});
  }
  return sortie;
}

std::vector<PointCourbe> reduit(std::span<const PointCourbe> points, double xmin, double xmax, std::size_t colonnes) {
  // Written as a negation so that a NaN bound also returns here, as does an empty range, which
  // would make pas 0.
  if (points.size() <= colonnes || colonnes == 0 || !(xmax > xmin))
    return {points.begin(), points.end()};
  struct Colonne {
    double sx = 0, sy = 0;
    std::size_t valeurs = 0, vides = 0;
  };
  std::vector<Colonne> c(colonnes);
  const double pas = (xmax - xmin) / static_cast<double>(colonnes);
  for (const auto& p : points) {
    // Over 0 to 100 in 10 columns, 37 goes to column 3; 100 gives 10 and is brought back to 9.
    // Points outside the range join the edge columns.
    const auto i = static_cast<std::size_t>(std::clamp((p.x - xmin) / pas, 0.0, static_cast<double>(colonnes - 1)));
    if (std::isnan(p.y)) {
      ++c[i].vides;
    } else {
      c[i].sx += p.x;
      c[i].sy += p.y;
      ++c[i].valeurs;
    }
  }
  std::vector<PointCourbe> sortie;
  for (std::size_t i = 0; i < colonnes; ++i) {
    const double milieu = xmin + (static_cast<double>(i) + 0.5) * pas;
    if (c[i].valeurs > 0) {
      const auto n = static_cast<double>(c[i].valeurs);
      sortie.push_back({c[i].sx / n, c[i].sy / n});
    } else if (c[i].vides > 0) {
      sortie.push_back({milieu, std::nan("")});
    }
  }
  return sortie;
}

std::vector<std::vector<PointCourbe>> troncons(std::span<const PointCourbe> points) {
  std::vector<std::vector<PointCourbe>> t;
  // Starts true so that the first valued point opens a run; several gaps in a row make no empty
  // one.
  bool coupe = true;
  for (const auto& p : points) {
    if (std::isnan(p.y)) {
      coupe = true;
      continue;
    }
    if (coupe) t.emplace_back();
    coupe = false;
    t.back().push_back(p);
  }
  return t;
}
