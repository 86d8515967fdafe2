/*
 * Converts civil dates to day counts and back, and local date-times to seconds and to their
 * 25-character text. Both seconds conversions go through the day count, so the two day functions
 * must stay exact inverses. texteDateDecalee and lisDateDecalee share one fixed column layout and
 * must change together.
 */
#include "Calendrier.h"

#include <cstdio>

// Howard Hinnant's days_from_civil and civil_from_days.
std::int64_t joursDepuis1970(int annee, int mois, int jour) {
  // Years start in March here: January and February become months 10 and 11 of the year before, so
  // the leap day comes last and doy needs no leap test.
  const std::int64_t y = annee - (mois <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5 + jour - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void dateDepuisJours(std::int64_t jours, int& annee, int& mois, int& jour) {
  const std::int64_t z = jours + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing: the era's last day, 146096, becomes 145999 and yields
  // year 399, where a plain division would yield 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  jour = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  annee = static_cast<int>(yoe + era * 400 + (mois <= 2 ? 1 : 0));
}

std::int64_t DateDecalee::secondesLocales() const {
  return joursDepuis1970(annee, mois, jour) * 86400 + heure * 3600 + minute * 60 + seconde;
}

DateDecalee DateDecalee::depuisSecondesLocales(std::int64_t secondes, int decalageMinutes) {
  // Rounds down, not toward zero, so reste stays in 0..86399: -1 gives day -1 and 23:59:59.
  const std::int64_t jours = secondes >= 0 ? secondes / 86400 : (secondes - 86399) / 86400;
  const std::int64_t reste = secondes - jours * 86400;
  DateDecalee d;
  dateDepuisJours(jours, d.annee, d.mois, d.jour);
  d.heure = static_cast<int>(reste / 3600);
  d.minute = static_cast<int>(reste / 60 % 60);
  d.seconde = static_cast<int>(reste % 60);
  d.decalageMinutes = decalageMinutes;
  return d;
}

std::string texteDateDecalee(const DateDecalee& d) {
  const int absolu = d.decalageMinutes < 0 ? -d.decalageMinutes : d.decalageMinutes;
  char texte[48];
  std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.annee, d.mois, d.jour, d.heure,
                d.minute, d.seconde, d.decalageMinutes < 0 ? '-' : '+', absolu / 60, absolu % 60);
  return texte;
}

namespace {
// The two characters at p read as a two-digit number; horsChiffres turns true
// when either is not a digit. Small enough to be inlined at each of its nine
// uses (the journal's reader calls lisDateDecalee for every row).
inline int deuxChiffres(const char* p, bool& horsChiffres) {
  const unsigned a = static_cast<unsigned char>(p[0]) - unsigned{'0'}, b = static_cast<unsigned char>(p[1]) - unsigned{'0'};
  // A character below '0' wraps to a huge unsigned value, so one comparison rejects both sides.
  horsChiffres |= (a > 9) | (b > 9);
  return static_cast<int>(a * 10 + b);
}
}  // namespace

std::optional<DateDecalee> lisDateDecalee(std::string_view t) {
  // The size test comes first, as it keeps every index below within the text.
  if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
      (t[19] != '+' && t[19] != '-') || t[22] != ':')
    return std::nullopt;
  const char* p = t.data();
  bool horsChiffres = false;
  DateDecalee d;
  d.annee = deuxChiffres(p, horsChiffres) * 100 + deuxChiffres(p + 2, horsChiffres);
  d.mois = deuxChiffres(p + 5, horsChiffres);
  d.jour = deuxChiffres(p + 8, horsChiffres);
  d.heure = deuxChiffres(p + 11, horsChiffres);
  d.minute = deuxChiffres(p + 14, horsChiffres);
  d.seconde = deuxChiffres(p + 17, horsChiffres);
  const int h = deuxChiffres(p + 20, horsChiffres), m = deuxChiffres(p + 23, horsChiffres);
  if (horsChiffres || d.mois < 1 || d.mois > 12 || d.jour < 1 || d.jour > 31 || d.heure > 23 || d.minute > 59 ||
      d.seconde > 60 || h > 14 || m > 59)
    return std::nullopt;
  // The sign covers hours and minutes together: "-01:30" gives -90.
  d.decalageMinutes = (t[19] == '-' ? -1 : 1) * (h * 60 + m);
  return d;
}
