#include "Chrono.h"

#include "Systeme.h"

void maj(EtatSerie& e, Systeme& s) {
  // The monotonic clock first: then both readings stand for the same moment.
  e.heureMonotone = s.monotone();
  const HeureLocale h = s.heureLocale();
  e.heure = h.heure * 3600.0 + h.minute * 60.0 + h.seconde;
  e.heureMilli = h.milli;
}

void marqueDebut(EtatSerie& e) {
  e.debut = e.heure;
  e.debutMilli = e.heureMilli;
  e.debutMonotone = e.heureMonotone;
}

void marqueFin(EtatSerie& e) {
  // The whole-second boundaries of the clock passed since debut: the time
  // really elapsed, started at debut's place within its second. The local
  // clock itself may have jumped meanwhile (midnight, daylight saving, a
  // clock set by hand); the monotonic clock has not.
  using namespace std::chrono;
  auto ecoule = e.heureMonotone - e.debutMonotone;
  if (ecoule < nanoseconds::zero()) ecoule = nanoseconds::zero();
  const auto depuisSeconde = milliseconds(e.debutMilli) + ecoule;
  e.fin = e.debut + static_cast<double>(duration_cast<seconds>(depuisSeconde).count());
}
