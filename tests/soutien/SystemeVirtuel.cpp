/*
 * Derives every clock from one atomic count of nanoseconds since the start, temps_. Readings of
 * the time of day go through lectureMs(), which may move that count on, and sleeps only ever push
 * it forward. The local clock adds decalage_ on top; the UTC one leaves it out.
 */
#include "SystemeVirtuel.h"

#include "Calendrier.h"

namespace {
constexpr std::int64_t msParJour = 86'400'000;

// Rounds down where / rounds toward zero, so times before 1970 fall in the right day: -1 ms gives
// day -1, and 86,399,999 ms into it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

SystemeVirtuel::SystemeVirtuel(HeureLocale d)
    : departMs_(joursDepuis1970(d.annee, d.mois, d.jour) * msParJour +
                ((d.heure * 60LL + d.minute) * 60 + d.seconde) * 1000 + d.milli) {}

// Atomics cannot be copied, so each is loaded by hand; a field added to the class must be added
// here too.
SystemeVirtuel::SystemeVirtuel(const SystemeVirtuel& autre)
    : Systeme(autre),
      lectureAvance(autre.lectureAvance.load()),
      regionaux(autre.regionaux),
      messages(autre.messages),
      erreurs(autre.erreurs),
      surTraiteMessages(autre.surTraiteMessages),
      pompages(autre.pompages),
      departMs_(autre.departMs_),
      temps_(autre.temps_.load()),
      decalage_(autre.decalage_.load()) {}

// Gives the time before the step: from 0, the first reading is 0 and the next 1.
std::int64_t SystemeVirtuel::lectureMs() {
  using std::chrono::nanoseconds;
  // Read and move on in one step: two threads reading at once get two times.
  const std::int64_t ns = lectureAvance ? temps_.fetch_add(nanoseconds(std::chrono::milliseconds(1)).count())
                                        : temps_.load();
  return std::chrono::duration_cast<std::chrono::milliseconds>(nanoseconds(ns)).count();
}

HeureLocale SystemeVirtuel::heureLocale() {
  const std::int64_t local = departMs_ + lectureMs() + decalage_.load();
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
  // Never back: another thread may have moved time past the deadline meanwhile.
  std::int64_t t = temps_.load();
  // A failed exchange reloads t, so the loop ends either by setting the deadline or by finding it
  // already reached.
  while (echeance.count() > t && !temps_.compare_exchange_weak(t, echeance.count())) {
  }
}

void SystemeVirtuel::traiteMessages() {
  ++pompages;
  if (surTraiteMessages) surTraiteMessages();
}

FormatsRegionaux formatsRegionaux(const char* date, const char* heure, const char* separateur, const char* matin,
                                  const char* apres, const char* heureAmPm) {
  FormatsRegionaux f;
  f.formatDate = date;
  f.formatHeure = heure;
  f.separateurDecimal = separateur;
  f.matin = matin;
  f.apresMidi = apres;
  f.formatHeureAmPm = heureAmPm;
  return f;
}
