#pragma once
// The points of a curve over time, made fit for drawing: a series without a
// grade breaks the line instead of falling to 0, and very many points come
// down to about one per column of pixels (the table keeps every series).
#include <cstddef>
#include <span>
#include <vector>

struct PointCourbe {
  double x = 0;  // time, any unit that grows with it
  double y = 0;  // NaN: a series without a value, a gap in the line
};

// Trailing mean of the last `largeur` valued points at each valued point;
// gaps are left out.
std::vector<PointCourbe> moyenneMobile(std::span<const PointCourbe> points, std::size_t largeur);

// At most `colonnes` points across [xmin, xmax]: the points of one column
// become their mean; a column with gaps only stays a gap. Fewer points than
// columns come back unchanged.
std::vector<PointCourbe> reduit(std::span<const PointCourbe> points, double xmin, double xmax, std::size_t colonnes);

// The runs of valued points between gaps.
std::vector<std::vector<PointCourbe>> troncons(std::span<const PointCourbe> points);
