#pragma once
// What the series of one or several learners add up to, per learner,
// exercise and level. Sums are of the counts, never of the written grades,
// which the trainer cuts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FichierResultats.h"

// The series of one learner (one file), in the order of the file.
struct SeriesApprenant {
  std::string_view etiquette;
  std::span<const SerieLue> series;
};

// Which series count: an exercise, a level, a span of dates (DateHeure::cle,
// both ends included); an empty field keeps every series.
struct Filtre {
  std::optional<std::int32_t> exercice, niveau;
  std::optional<std::int64_t> debut, fin;
  bool garde(const SerieLue& s) const;
};

struct Groupe {
  std::string apprenant;
  std::int32_t exercice = 0, niveau = 0;
  std::size_t series = 0, seriesNotees = 0;
  std::int64_t questions = 0, justes = 0, fausses = 0, abandons = 0;
  std::optional<double> justesParReponses;  // Σjustes / (Σjustes + Σfausses)
  std::optional<double> tauxAbandon;        // Σabandons / Σquestions
  std::optional<double> note;               // 20 × Σjustes / (Σjustes + Σfausses + Σabandons)
  std::optional<double> meilleureNote;      // best written grade
  std::optional<double> rapidite;           // Σ(rapidité × questions) / Σquestions, over series with one
  // Mean grade of the last 5 graded series and of the 5 before them, from 10
  // graded series on; the trend is their difference.
  std::optional<double> moyenneRecente, moyennePrecedente;
  std::optional<double> tendance() const;
};

constexpr std::size_t seriesParTendance = 5;

// Groups in the order of the learners, then of the exercises and levels.
std::vector<Groupe> synthese(std::span<const SeriesApprenant> apprenants, const Filtre& filtre = {});
