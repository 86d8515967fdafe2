#pragma once
// One line of a results file, in UTF-8, cut into its pieces by the texts and
// labels the trainer writes between them (never at commas: a comma is also a
// decimal separator).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PiecesLigne {
  std::string_view dateHeure;  // everything before the name of the test
  std::int32_t exercice = 0;   // 1..6
  std::int32_t niveau = 0;     // 1..2
  std::int64_t questions = 0, justes = 0, fausses = 0, abandons = 0;
  // Mean reflection time, seconds; none when written negative (a question
  // timed across midnight by the trainer's time of day).
  std::optional<double> rapidite;
  std::optional<double> note;  // out of 20; none for "Pas de notation"
};

// Beyond these a line is no learner's series: more questions (or answers of
// one kind) than a learner answers in days, a mean reflection time over a day.
constexpr std::int64_t decompteMax = 100000;
constexpr double rapiditeMax = 86400;

// The pieces, or the reason the line does not read (a short French text).
// Counts and times outside the bounds above do not read.
struct LigneDecoupee {
  std::optional<PiecesLigne> pieces;
  std::string_view raison;
};

LigneDecoupee decoupeLigne(std::string_view ligne);

// A number as the trainer's number text writes it: a comma or a full stop as
// decimal separator, possibly cut just after it ("123.") or inside an
// exponent ("1E-5", "1E-").
std::optional<double> lisNombre(std::string_view texte);
