#include "Calendrier.h"

// Howard Hinnant's days_from_civil and civil_from_days.
std::int64_t joursDepuis1970(int annee, int mois, int jour) {
  const std::int64_t y = annee - (mois <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5 + jour - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void dateDepuisJours(std::int64_t jours, int& annee, int& mois, int& jour) {
  const std::int64_t z = jours + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  jour = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  annee = static_cast<int>(yoe + era * 400 + (mois <= 2 ? 1 : 0));
}
