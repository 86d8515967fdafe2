#pragma once
// A learner's practice made up for tests and benchmarks: series of questions
// at the first level, the first answer right more and more often from day to
// day, wrong answers drawn mostly among the keys listeners confuse (relative,
// parallel, a fifth, a semitone away), replays and give-ups; the events as
// the trainer journals them and each series' counts for its results line.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "EtatSerie.h"
#include "EvenementReponse.h"
#include "Systeme.h"

struct SeriePratiquee {
  HeureLocale fin;    // when the series ended (its results line's date)
  EtatSerie compte;   // questions, right, wrong, give-ups, reflection, grade
};

struct Pratique {
  std::vector<EvenementReponse> evenements;
  std::vector<SeriePratiquee> series;
  // Every answer given, as the confusions table counts it: [asked][answered 1..24, 25 give-up].
  std::int64_t table[25][26] = {};
};

Pratique pratique(int jours, int seriesParJour, int questionsParSerie, HeureLocale premierJour, unsigned graine);

// Writes the events into a journal at chemin (created as the trainer does), in one transaction.
void ecritPratique(const std::filesystem::path& chemin, const std::vector<EvenementReponse>& evenements);

// Writes a practice into a folder as the trainer would have: each series' line
// in the results file (French formats) and the journal beside it. False when a
// line could not be written.
bool ecritDossier(const std::filesystem::path& dossier, const Pratique& p);
