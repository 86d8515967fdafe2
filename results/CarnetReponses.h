#pragma once
// The window's side of the answers journal: turns each event of the question
// cycle into a row (series start, question number, keys, time since the
// question began to wait, date with its UTC offset) and hands it to the
// writer thread, which it starts with the first event. The results file is
// never touched here.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "EcrivainJournal.h"
#include "EtatSerie.h"
#include "EvenementReponse.h"

class Systeme;

// ~/Solfegarium/Réponses.sqlite, beside the results file; nothing without a home folder.
std::optional<std::filesystem::path> cheminJournal();

// The local date-time of now with its UTC offset, 2026-03-14T10:05:09+01:00.
std::string dateAvecDecalage(Systeme& s);

class CarnetReponses {
 public:
  // Where the journal goes, asked at the first event.
  explicit CarnetReponses(std::function<std::optional<std::filesystem::path>()> chemin = cheminJournal);
  ~CarnetReponses();  // every event noted is written before it returns

  // One event of the question e.ton, number e.questions of the series: a
  // question (its first event starts a new series when e.questions is 1), a
  // right or wrong answer with the key answered, a give-up, a replay.
  void note(const EtatSerie& e, Systeme& s, GenreEvenement genre, std::int32_t repondu = 0);

  // The writer, once started (tests and benchmarks wait on it).
  EcrivainJournal* ecrivain() const { return ecrivain_.get(); }

 private:
  std::function<std::optional<std::filesystem::path>()> chemin_;
  std::string debutSerie_;
  bool sansChemin_ = false;  // no home folder: nothing is written
  std::unique_ptr<EcrivainJournal> ecrivain_;
};
