#pragma once
// Civil calendar arithmetic without time zones (days since 1970-01-01), and
// the one text of a local date-time with its UTC offset that the answers
// journal stores, written by the trainer and read back by the companion.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::int64_t joursDepuis1970(int annee, int mois, int jour);
void dateDepuisJours(std::int64_t jours, int& annee, int& mois, int& jour);

// A local date-time and the UTC offset it was read at.
struct DateDecalee {
  int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0;
  int decalageMinutes = 0;  // local time minus UTC, -14 h to +14 h

  // Seconds since 1970-01-01 00:00 of the local calendar (no zone).
  std::int64_t secondesLocales() const;
  // The instant: seconds since 1970-01-01 00:00 UTC.
  std::int64_t secondesUtc() const { return secondesLocales() - std::int64_t{decalageMinutes} * 60; }
  // The local date-time at `secondes` of the local calendar, with that offset.
  static DateDecalee depuisSecondesLocales(std::int64_t secondes, int decalageMinutes);
};

// "2026-03-14T10:05:09+01:00": 25 characters, always this form (ISO 8601,
// seconds and the offset's sign, hours and minutes).
std::string texteDateDecalee(const DateDecalee& d);
// That text read back; nothing unless it has exactly this form and its fields
// are in range (a leap second, :60, is accepted).
std::optional<DateDecalee> lisDateDecalee(std::string_view texte);
