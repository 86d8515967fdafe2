/*
 * Remembers the last sample count and when it changed, then compares elapsed times with the
 * thresholds at each call.
 */
#include "RegleSortie.h"

void RegleSortie::ouverte(std::chrono::nanoseconds maintenant, std::int64_t echantillons) {
  vus_ = echantillons;
  depuis_ = maintenant;
}

RegleSortie::Decision RegleSortie::examine(std::chrono::nanoseconds maintenant, std::int64_t echantillons,
                                           std::chrono::nanoseconds derniereActivite) {
  // Any difference counts as movement, even a count that went down.
  if (echantillons != vus_) {
    vus_ = echantillons;
    depuis_ = maintenant;
  } else if (maintenant - depuis_ >= r_.perte) {
    // Loss is tested before idleness, so it wins when both thresholds are passed.
    return Decision::perdue;
  }
  if (maintenant - derniereActivite >= r_.repos) return Decision::repos;
  return Decision::rien;
}

std::string texteDuree(std::chrono::nanoseconds d) {
  using namespace std::chrono;
  if (d % seconds(1) == nanoseconds(0)) return std::to_string(duration_cast<seconds>(d).count()) + " s";
  // The cast truncates: 1.9 ms reads "1 ms".
  return std::to_string(duration_cast<milliseconds>(d).count()) + " ms";
}
