#pragma once
// What the answers journals tell about confusions: keys asked against keys
// answered, the kinds of wrong answer per learner and for the class, and per
// key asked the first answers, give-ups and times, weakest first.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "JournalLu.h"
#include "Parentes.h"
#include "Synthese.h"

struct JournalApprenant {
  std::string apprenant;
  const JournalLu* journal = nullptr;
};

// The window's filters on events: exercise, level, dates (on the event's local date) and learner.
struct FiltreReponses {
  Filtre filtre;
  std::optional<std::string> apprenant;
  bool garde(const ReponseLue& r) const;
};

constexpr int colonneAbandon = 25;  // the give-ups' column, after the 24 keys answered

struct TableConfusions {
  // [key asked 1..24][key answered 1..24, or colonneAbandon], slot 0 unused: every answer given.
  std::array<std::array<std::int64_t, 26>, 25> n{};
  std::int64_t ligne(int demande) const;  // the answers given to that key
  std::int64_t total() const;
};

struct PartsParentes {
  std::string apprenant;  // empty for the whole class
  std::array<std::int64_t, parentesFausses.size()> n{};  // in the order of parentesFausses
  std::int64_t fausses() const;
};

struct StatTon {
  int ton = 0;
  std::int64_t questions = 0;       // asked
  std::int64_t repondues = 0;       // with a first answer (right, wrong or give-up)
  std::int64_t premiereJuste = 0;   // whose first answer was right
  std::int64_t abandons = 0;        // given up
  std::int64_t justes = 0;          // right answers with a time
  double sommeTempsMs = 0;
  // Rate of right first answers in the first and the second half of the period.
  std::optional<double> tauxPremiereMoitie, tauxSecondeMoitie;

  std::optional<double> taux() const;          // right first answers / answered
  std::optional<double> tauxAbandon() const;   // give-ups / answered
  std::optional<double> tempsMoyenMs() const;  // mean time to the right answer
};

struct Confusions {
  TableConfusions table;
  std::vector<PartsParentes> parApprenant;  // in the order of the journals, learners with wrong answers
  PartsParentes classe;
  std::vector<StatTon> tons;  // keys asked, weakest first (keys without answers last)
  std::int64_t evenements = 0;  // events kept by the filter
};

// Stops early when *annule turns true (looked at every 4,096 events), with
// what was counted so far: the caller, who asked for the stop, drops it.
Confusions calculeConfusions(std::span<const JournalApprenant> journaux, const FiltreReponses& filtre = {},
                             const std::atomic<bool>* annule = nullptr);

// The same counting fed in steps, as the journals are read: each learner's
// journal in turn, its rows in their order, in as many pieces as come.
// calculeConfusions is this over journals read whole.
class CompteurConfusions {
 public:
  explicit CompteurConfusions(FiltreReponses filtre) : filtre_(std::move(filtre)) { debut(); }
  // Room for this many more events, so that the questions' list is not
  // copied as it grows (pages never written take no memory).
  void prevoit(std::size_t evenements);
  // The next learner's journal; false when the filter leaves that learner
  // out (no rows are then given until the next one).
  bool commence(const std::string& apprenant);
  // Rows of the current journal, following those given before. False when
  // *annule turned true (looked at every 4,096 events): the rest was not counted.
  bool ajoute(std::span<const ReponseLue> lignes, const std::atomic<bool>* annule = nullptr);
  // The counts of everything given; the counter is then empty again.
  Confusions termine();

 private:
  // The outcome of one question, from its events.
  struct Issue {
    std::int64_t date = 0;  // of the question
    std::int8_t demande = 0;
    std::int8_t premiere = 0;  // 0 none yet, 1 right, 2 wrong, 3 given up
  };
  void debut();
  void finJournal();

  FiltreReponses filtre_;
  Confusions c_;
  std::vector<Issue, AllocateurPagesLarges<Issue>> issues_;
  std::array<StatTon, 25> tons_{};
  std::optional<PartsParentes> parts_;  // the current journal's, while one is given
  // A question is its learner's series and number: [series][number] -> its issue + 1 (0: none).
  std::vector<std::vector<std::uint32_t>> questions_;
  std::uint32_t depuisRegard_ = 0;  // events since *annule was looked at
};

// The questions behind one cell of the table (answered = colonneAbandon for the give-ups).
struct QuestionListee {
  std::string apprenant;
  std::string serie;
  int question = 0;
  std::string date;  // of the answer
  int exercice = 0, niveau = 0;
};
std::vector<QuestionListee> questionsDe(std::span<const JournalApprenant> journaux, const FiltreReponses& filtre,
                                        int demande, int repondu);
