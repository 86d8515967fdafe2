/*
 * Tries seeds upward from 0 with the real draw and returns the smallest that fits.
 */
#include "Graines.h"

#include "Tirage.h"

std::int64_t graineDonnant(int a, int b, std::int32_t n) {
  const std::uint32_t avant = graineAleatoire;
  // No upper bound: a and b must be reachable.
  for (std::uint32_t g = 0;; ++g) {
    graineAleatoire = g;
    const int x = tire(n);
    const int y = tire(n);
    if (x == a && y == b) {
      graineAleatoire = avant;
      return g;
    }
  }
}
