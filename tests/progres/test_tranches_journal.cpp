// The journal read in parts on reader threads: the same rows, in the same
// order, with the same series, whatever the parts' size and the number of
// threads; a stop asked by the caller or through the cancellation flag
// ends the readers and leaves what was read before as it was; and the
// counting stops on the same flag.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "Calendrier.h"
#include "Confusions.h"
#include "DossierTemporaire.h"
#include "JournalLu.h"
#include "PratiqueSimulee.h"
#include "TranchesJournal.h"

namespace fs = std::filesystem;

namespace {
// Every row as text, its series by name: what two readings must agree on.
struct Lecture {
  std::vector<std::string> lignes;
  std::size_t ignorees = 0, parts = 0;
};

std::string texteLigne(const ReponseLue& l, const std::string& serie) {
  return serie + " " + std::to_string(l.question) + " " + std::to_string(l.date) + " " + std::to_string(l.decalage) +
         " " + std::to_string(l.exercice) + "/" + std::to_string(l.niveau) + " " + std::to_string(l.demande) + " " +
         std::to_string(l.repondu) + " " + std::string(nomEvenement(l.genre)) + " " + std::to_string(l.tempsMs);
}

Lecture lisEnParts(const fs::path& chemin, std::int64_t fin, std::int64_t taille, unsigned fils) {
  Lecture r;
  const bool fini = lisEnTranches(chemin, 0, fin, taille, fils, nullptr, [&](TrancheJournal& t) {
    EXPECT_FALSE(t.erreur) << *t.erreur;
    ++r.parts;
    r.ignorees += t.ignorees;
    for (const ReponseLue& l : t.lignes) r.lignes.push_back(texteLigne(l, t.series[static_cast<std::size_t>(l.serie)]));
    return true;
  });
  EXPECT_TRUE(fini);
  return r;
}

class Tranches : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier = new DossierTemporaire("tranches");
    chemin = dossier->chemin / "Réponses.sqlite";
    Pratique p = pratique(90, 3, 12, {2026, 1, 5, 9, 0, 0, 0}, 3);
    ecritPratique(chemin, p.evenements);
    evenements = static_cast<std::int64_t>(p.evenements.size());
    // Two series interleaved, a row whose date does not read, gaps in the ids.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(chemin.c_str(), &db), SQLITE_OK);
    const char* sql =
        "INSERT INTO reponse (serie, question, exercice, niveau, ton_demande, evenement, date) VALUES"
        " ('2026-06-01T10:00:00+02:00', 1, 6, 2, 3, 'question', '2026-06-01T10:00:00+02:00'),"
        " ('2026-06-01T10:00:05+02:00', 1, 5, 1, 4, 'question', '2026-06-01T10:00:05+02:00'),"
        " ('2026-06-01T10:00:00+02:00', 2, 1, 2, 5, 'question', '2026-06-01T10:00:10+02:00'),"
        " ('2026-06-01T10:00:05+02:00', 2, 1, 1, 6, 'question', 'hier');"
        "DELETE FROM reponse WHERE id % 997 = 0;";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    evenements += 4;
  }
  static void TearDownTestSuite() { delete dossier; }

  static inline DossierTemporaire* dossier = nullptr;
  static inline fs::path chemin;
  static inline std::int64_t evenements = 0;
};
}  // namespace

TEST_F(Tranches, TheSameRowsWhateverThePartsAndTheThreads) {
  ASSERT_GT(evenements, 5000) << "several parts of the largest size below";
  const Lecture reference = lisEnParts(chemin, evenements, evenements, 0);
  ASSERT_EQ(reference.parts, 1u);
  EXPECT_EQ(reference.ignorees, 1u);
  EXPECT_EQ(reference.lignes.size(), static_cast<std::size_t>(evenements - 1 - evenements / 997));
  // The rows added above, every field as written (the exercise and level share a byte).
  const auto date = [](const char* t) { return std::to_string(lisDateDecalee(t)->secondesLocales()); };
  const std::vector<std::string> ajoutees(reference.lignes.end() - 3, reference.lignes.end());
  EXPECT_EQ(ajoutees, (std::vector<std::string>{
                          "2026-06-01T10:00:00+02:00 1 " + date("2026-06-01T10:00:00+02:00") + " 120 6/2 3 0 question -1",
                          "2026-06-01T10:00:05+02:00 1 " + date("2026-06-01T10:00:05+02:00") + " 120 5/1 4 0 question -1",
                          "2026-06-01T10:00:00+02:00 2 " + date("2026-06-01T10:00:10+02:00") + " 120 1/2 5 0 question -1"}));
  struct Cas {
    std::int64_t taille;
    unsigned fils;
  };
  for (const Cas c : {Cas{7, 0}, Cas{7, 3}, Cas{100, 1}, Cas{100, 4}, Cas{1000, 2}}) {
    SCOPED_TRACE(std::to_string(c.taille) + " ids a part, " + std::to_string(c.fils) + " thread(s)");
    const Lecture l = lisEnParts(chemin, evenements, c.taille, c.fils);
    EXPECT_EQ(l.parts, static_cast<std::size_t>((evenements + c.taille - 1) / c.taille));
    EXPECT_EQ(l.ignorees, reference.ignorees);
    EXPECT_EQ(l.lignes, reference.lignes);
  }
  // The companion's whole reading agrees, series indices included.
  const JournalLu j = litJournal(chemin);
  ASSERT_FALSE(j.erreur);
  ASSERT_EQ(j.reponses.size(), reference.lignes.size());
  for (std::size_t i = 0; i < j.reponses.size(); ++i)
    ASSERT_EQ(texteLigne(j.reponses[i], j.series[static_cast<std::size_t>(j.reponses[i].serie)]), reference.lignes[i]) << i;
  EXPECT_EQ(j.dernierId, evenements);
}

TEST_F(Tranches, AStopEndsTheReadersAndLeavesTheReadingAsItWas) {
  // The caller stops after two parts: the readers, ahead of it, are stopped and joined.
  int recues = 0;
  EXPECT_FALSE(lisEnTranches(chemin, 0, evenements, 10, 3, nullptr, [&](TrancheJournal&) { return ++recues < 2; }));
  EXPECT_EQ(recues, 2);

  std::atomic<bool> annule{true};
  // Parts larger than the flag's period, on threads and not.
  for (const unsigned fils : {0u, 2u}) {
    int parts = 0;
    EXPECT_FALSE(lisEnTranches(chemin, 0, evenements, 5000, fils, &annule, [&](TrancheJournal&) { return ++parts > 0; }));
    EXPECT_EQ(parts, 0) << fils;
  }
  JournalLu j = litJournal(chemin, &annule);
  EXPECT_TRUE(j.reponses.empty());
  EXPECT_TRUE(j.series.empty());
  EXPECT_EQ(j.dernierId, 0);
  EXPECT_FALSE(j.erreur);
  annule = false;
  EXPECT_TRUE(completeJournal(j, chemin, &annule));
  EXPECT_EQ(j.dernierId, evenements);

  // The counting stops on the same flag.
  const JournalApprenant a[] = {{"x", &j}};
  const Confusions tout = calculeConfusions(a, {}, &annule);
  EXPECT_EQ(tout.evenements, static_cast<std::int64_t>(j.reponses.size()));
  annule = true;
  EXPECT_LT(calculeConfusions(a, {}, &annule).evenements, tout.evenements);
}
