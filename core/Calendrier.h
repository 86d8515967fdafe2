#pragma once
// Civil calendar arithmetic without time zones: days since 1970-01-01.
#include <cstdint>

std::int64_t joursDepuis1970(int annee, int mois, int jour);
void dateDepuisJours(std::int64_t jours, int& annee, int& mois, int& jour);
