/*
 * Fits the line in two passes, the first finding the mean and span of the times and the mean
 * grade, the second summing the products of deviations whose ratio is the slope per second, then
 * scaled to a month.
 */
#include "Pente.h"

#include <algorithm>
#include <cmath>

std::optional<double> penteParMois(std::span<const PointCourbe> points) {
  // Centred sums: x in seconds since 1970 squared would lose the digits.
  std::size_t n = 0;
  double x0 = 0, xmin = INFINITY, xmax = -INFINITY, sx = 0, sy = 0;
  for (const auto& p : points) {
    if (std::isnan(p.y)) continue;
    if (n == 0) x0 = p.x;
    ++n;
    sx += p.x - x0;
    sy += p.y;
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
  }
  // A span of at least a week also keeps sxx above zero for the division.
  if (n < 2 || xmax - xmin < dureeMinimalePente) return std::nullopt;
  const double mx = sx / static_cast<double>(n), my = sy / static_cast<double>(n);
  double sxy = 0, sxx = 0;
  for (const auto& p : points) {
    if (std::isnan(p.y)) continue;
    const double dx = p.x - x0 - mx;
    sxy += dx * (p.y - my);
    sxx += dx * dx;
  }
  return sxy / sxx * secondesParMois;
}
