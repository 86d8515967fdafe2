/*
 * Turns the clock into bounded draws through one global seed, which each hasard call overwrites.
 */
#include "Tirage.h"

#include "Systeme.h"

std::uint32_t graineAleatoire = 0;

void reseme(Systeme& s) { graineAleatoire = static_cast<std::uint32_t>(s.msUtcDuJour()); }

std::int32_t tire(std::int32_t n) {
  graineAleatoire = graineAleatoire * 134775813u + 1u;
  // The 64-bit product keeps its high half: state 2^31 with n = 24 gives 12.
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(graineAleatoire) * static_cast<std::uint32_t>(n)) >> 32);
}

std::int32_t hasard(Systeme& s, std::int32_t n) {
  reseme(s);
  return tire(n);
}
