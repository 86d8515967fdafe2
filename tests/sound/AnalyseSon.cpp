/*
 * Measures pitch, onset and level straight from the samples, keeping no state between calls. Pitch
 * comes from the lag at which the sound best matches itself, an onset from comparing the energy of
 * adjacent windows.
 */
#include "AnalyseSon.h"

#include <algorithm>
#include <cmath>

double fondamentale(const std::vector<float>& son, int frequence, double debut, double duree) {
  const auto d = static_cast<std::size_t>(debut * frequence);
  const auto n = static_cast<std::size_t>(duree * frequence);
  if (d + n > son.size()) return 0;
  const std::size_t w = n / 2;
  // Lags stop at the period of 40 Hz (1102 samples at 44100 Hz) and at w, so that d + j + tau
  // stays within the n samples checked above.
  const std::size_t tauMax = std::min<std::size_t>(w, static_cast<std::size_t>(frequence / 40));
  std::vector<double> dn(tauMax + 1, 1.0);
  double cumul = 0;
  for (std::size_t tau = 1; tau <= tauMax; ++tau) {
    double s = 0;
    for (std::size_t j = 0; j < w; ++j) {
      const double e = son[d + j] - son[d + j + tau];
      s += e * e;
    }
    cumul += s;
    // Relative to the mean difference so far, which makes the 0.15 threshold independent of
    // loudness; silence gives 1.
    dn[tau] = cumul > 0 ? s * static_cast<double>(tau) / cumul : 1.0;
  }
  std::size_t tau = 2;
  while (tau <= tauMax && dn[tau] >= 0.15) ++tau;
  // No lag is under the threshold: the deepest one serves.
  if (tau > tauMax) tau = static_cast<std::size_t>(std::min_element(dn.begin() + 2, dn.end()) - dn.begin());
  while (tau + 1 <= tauMax && dn[tau + 1] < dn[tau]) ++tau;
  double t = static_cast<double>(tau);
  if (tau + 1 <= tauMax) {  // parabola through the minimum and its neighbours
    const double a = dn[tau - 1], b = dn[tau], c = dn[tau + 1];
    const double den = a - 2 * b + c;
    // Neighbours 0.3 and 0.2 around 0.1 shift t by 0.5 * 0.1 / 0.3, about 0.17 sample.
    if (den != 0) t += 0.5 * (a - c) / den;
  }
  return frequence / t;
}

double attaque(const std::vector<float>& son, int frequence, double debut, double fin) {
  constexpr std::size_t pas = 32, fenetre = 256;
  auto energie = [&](std::size_t depart) {
    double e = 0;
    for (std::size_t j = depart; j < depart + fenetre && j < son.size(); ++j) {
      const double x = j > 0 ? son[j] - son[j - 1] : son[j];
      e += x * x;
    }
    return e;
  };
  const auto a = static_cast<std::size_t>(std::max(0.0, debut) * frequence);
  const auto b = static_cast<std::size_t>(fin * frequence);
  double meilleure = -1;
  std::size_t ou = a;
  for (std::size_t k = a; k < b; k += pas) {
    const double avant = k >= fenetre ? energie(k - fenetre) : 0;
    const double montee = energie(k) - avant;
    // Strict, so the earliest of equal rises is kept.
    if (montee > meilleure) {
      meilleure = montee;
      ou = k;
    }
  }
  return static_cast<double>(ou) / frequence;
}

// Needs hz above 0, for the logarithm; 261.63 Hz gives 69 - 9 = 60.
int noteDe(double hz) { return static_cast<int>(std::lround(69 + 12 * std::log2(hz / 440.0))); }

float crete(const std::vector<float>& son) {
  float c = 0;
  for (const float x : son) c = std::max(c, std::fabs(x));
  return c;
}
