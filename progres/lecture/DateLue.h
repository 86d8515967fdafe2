#pragma once
// The date and time at the head of a results line, written in the regional
// short formats of whoever wrote it; the file does not say which. A text is
// cut once into its digit groups and its morning/afternoon marker, then read
// under one of the three orders of the day, month and year.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class OrdreDate { jourMoisAnnee, moisJourAnnee, anneeMoisJour };

constexpr std::array<OrdreDate, 3> ordresDate{OrdreDate::jourMoisAnnee, OrdreDate::moisJourAnnee,
                                             OrdreDate::anneeMoisJour};

// "jour/mois/année" and so on, as the window shows it.
std::string_view nomOrdre(OrdreDate o);

// The order a strftime date format ("%d/%m/%Y", "%D", "%Y年%m月%d日") puts
// the day, month and year in; nothing when it cannot tell.
std::optional<OrdreDate> ordreDuFormat(std::string_view format);

// Whether a year can be that of a series: from 1990 to next year.
constexpr int premiereAnnee = 1990;
constexpr bool anneePlausible(int annee, int anneeCourante) {
  return annee >= premiereAnnee && annee <= anneeCourante + 1;
}

enum class Marque { aucune, matin, apresMidi, incertaine };

// A date and time text cut into its numbers, before any order is chosen.
struct MorceauxDate {
  std::array<int, 6> nombres{};
  std::array<int, 6> chiffres{};  // how many digits each number was written with
  int compte = 0;                 // 3 (the date alone), 5 or 6 numbers
  Marque marque = Marque::aucune;
  // Written the way only day-first formats write dates: with dots, or with
  // hyphens and the year last (no common region writes either month first).
  bool ecritureJourDabord = false;
};

// Nothing when the text has no room for a date (too few or too many numbers,
// a number too long).
std::optional<MorceauxDate> decoupeDate(std::string_view texte);

struct DateHeure {
  int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0;
  bool heureIncertaine = false;  // a 12-hour clock whose marker could not be read

  // Seconds since 1970-01-01 00:00 of the same calendar, no time zone: for
  // ordering and spacing only.
  std::int64_t cle() const;
  // Local ISO 8601 without offset: 2026-03-14T10:05:09.
  std::string iso() const;
};

// The morceaux read under an order. Two-digit years fall in the hundred years
// that end twenty years after anneeCourante. Nothing when a number is out of
// its range under that order.
std::optional<DateHeure> lisDate(const MorceauxDate& m, OrdreDate ordre, int anneeCourante);
