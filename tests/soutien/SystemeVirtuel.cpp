#include "SystemeVirtuel.h"

#include "Calendrier.h"

namespace {
constexpr std::int64_t msParJour = 86'400'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

SystemeVirtuel::SystemeVirtuel(HeureLocale d)
    : departMs_(joursDepuis1970(d.annee, d.mois, d.jour) * msParJour +
                ((d.heure * 60LL + d.minute) * 60 + d.seconde) * 1000 + d.milli) {}

std::int64_t SystemeVirtuel::lectureMs() {
  const std::int64_t ms = maintenantMs();
  if (lectureAvance) avanceMs(1);
  return ms;
}

HeureLocale SystemeVirtuel::heureLocale() {
  const std::int64_t local = departMs_ + lectureMs() + decalage_.count();
  const std::int64_t jours = floorDiv(local, msParJour);
  std::int64_t dansJour = local - jours * msParJour;
  HeureLocale h;
  dateDepuisJours(jours, h.annee, h.mois, h.jour);
  h.milli = static_cast<int>(dansJour % 1000);
  dansJour /= 1000;
  h.seconde = static_cast<int>(dansJour % 60);
  h.minute = static_cast<int>(dansJour / 60 % 60);
  h.heure = static_cast<int>(dansJour / 3600);
  return h;
}

std::int64_t SystemeVirtuel::msUtcDuJour() {
  const std::int64_t utc = departMs_ + lectureMs();
  return utc - floorDiv(utc, msParJour) * msParJour;
}

void SystemeVirtuel::dormir(int ms) {
  if (ms > 0) avanceMs(ms);
}

void SystemeVirtuel::dormirJusqua(std::chrono::nanoseconds echeance) {
  std::int64_t t = temps_.load();
  while (echeance.count() > t && !temps_.compare_exchange_weak(t, echeance.count())) {
  }
}

void SystemeVirtuel::traiteMessages() {
  ++pompages;
  if (surTraiteMessages) surTraiteMessages();
}
