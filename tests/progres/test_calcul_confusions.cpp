// The counting worker counts the rows as the readers hand them over: its
// counts are those of the journals it read, counted whole, for a journal read
// in many parts on reader threads, one grown since and read again, one left
// as it was, a filter on a learner or an exercise, and a journal that cannot
// be read beside the others.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CalculConfusions.h"
#include "DossierTemporaire.h"
#include "PratiqueSimulee.h"
#include "SchemaJournal.h"

namespace fs = std::filesystem;

namespace {
// Everything a count says, as text: what two counts must agree on.
std::string texte(const Confusions& c) {
  std::string t = "evenements " + std::to_string(c.evenements) + "\n";
  for (int d = 1; d <= 24; ++d)
    for (int r = 1; r <= colonneAbandon; ++r)
      if (const auto n = c.table.n[static_cast<std::size_t>(d)][static_cast<std::size_t>(r)]; n != 0)
        t += std::to_string(d) + "/" + std::to_string(r) + " " + std::to_string(n) + "\n";
  const auto parts = [&](const PartsParentes& p) {
    t += "parts " + p.apprenant;
    for (const auto n : p.n) t += " " + std::to_string(n);
    t += "\n";
  };
  for (const PartsParentes& p : c.parApprenant) parts(p);
  parts(c.classe);
  for (const StatTon& s : c.tons) {
    t += "ton " + std::to_string(s.ton) + " " + std::to_string(s.questions) + " " + std::to_string(s.repondues) + " " +
         std::to_string(s.premiereJuste) + " " + std::to_string(s.abandons) + " " + std::to_string(s.justes) + " " +
         std::to_string(s.sommeTempsMs) + " " + std::to_string(s.tauxPremiereMoitie.value_or(-1)) + " " +
         std::to_string(s.tauxSecondeMoitie.value_or(-1)) + "\n";
  }
  return t;
}

// The result of one request, once the worker has answered it.
ResultatCalcul calcule(CalculConfusions& calcul, const std::vector<std::pair<std::string, fs::path>>& journaux,
                       const FiltreReponses& filtre = {}) {
  DemandeCalcul d;
  for (const auto& [apprenant, journal] : journaux) d.journaux.push_back({apprenant, journal, nullptr, {}});
  d.filtre = filtre;
  QSignalSpy pret(&calcul, &CalculConfusions::pret);
  calcul.demande(std::move(d));
  std::optional<ResultatCalcul> r;
  while (!(r = calcul.prends()) && pret.wait(20000)) {
  }
  EXPECT_TRUE(r.has_value());
  return r ? std::move(*r) : ResultatCalcul{};
}
}  // namespace

TEST(CalculConfusions, TheCountsAsTheRowsComeAreThoseOfTheJournalsCountedWhole) {
  DossierTemporaire dossier("calcul-confusions");
  // Alice's journal is read in several parts on reader threads (more than
  // twice the companion's 32,768 ids a part); Bob's in one.
  const fs::path alice = dossier.chemin / "alice.sqlite", bob = dossier.chemin / "bob.sqlite",
                 etranger = dossier.chemin / "etranger.sqlite";
  const Pratique pa = pratique(300, 4, 25, {2026, 1, 5, 9, 0, 0, 0}, 11);
  ASSERT_GT(pa.evenements.size(), 70'000u);
  ecritPratique(alice, pa.evenements);
  ecritPratique(bob, pratique(20, 2, 20, {2026, 2, 2, 18, 0, 0, 0}, 12).evenements);
  // A SQLite file of another program: cannot be read as a journal.
  std::ofstream(etranger, std::ios::binary) << "SQLite format 3" << '\0' << std::string(4096, 'x');

  CalculConfusions calcul;
  const auto verifie = [](const ResultatCalcul& r, const char* cas) {
    SCOPED_TRACE(cas);
    EXPECT_EQ(texte(r.confusions), texte(calculeConfusions(r.lisibles(), r.filtre)));
    EXPECT_GT(r.confusions.evenements, 0);
  };
  const std::vector<std::pair<std::string, fs::path>> classe{{"Alice", alice}, {"Bob", bob}};
  const ResultatCalcul premier = calcule(calcul, classe);
  ASSERT_EQ(premier.lisibles().size(), 2u);
  EXPECT_EQ(premier.confusions.parApprenant.size(), 2u);
  verifie(premier, "both read for the first time");

  // One more answer for Alice: her journal grows and is read again from its last row; Bob's is as it was.
  {
    JournalOuvert o = ouvreJournalEcriture(alice);
    ASSERT_FALSE(o.erreur);
    ASSERT_TRUE(ecritEvenement(o.base, {"2026-12-01T10:00:00+01:00", 1, 2, 1, 5, GenreEvenement::question, 0,
                                        std::nullopt, "2026-12-01T10:00:00+01:00"}));
    ASSERT_TRUE(ecritEvenement(o.base, {"2026-12-01T10:00:00+01:00", 1, 2, 1, 5, GenreEvenement::fausse, 17, 1000,
                                        "2026-12-01T10:00:01+01:00"}));
  }
  const ResultatCalcul apres = calcule(calcul, classe);
  EXPECT_EQ(apres.confusions.evenements, premier.confusions.evenements + 2);
  verifie(apres, "Alice grown, Bob unchanged");

  FiltreReponses bobSeul;
  bobSeul.apprenant = "Bob";
  verifie(calcule(calcul, classe, bobSeul), "Bob's only");
  FiltreReponses exercice2;
  exercice2.filtre.exercice = 2;
  const ResultatCalcul deux = calcule(calcul, classe, exercice2);
  EXPECT_EQ(deux.confusions.evenements, 2);
  verifie(deux, "exercise 2");

  // A journal that cannot be read, first or between the others: left out, its message kept.
  for (const auto& journaux : {std::vector<std::pair<std::string, fs::path>>{{"X", etranger}, {"Alice", alice}},
                               std::vector<std::pair<std::string, fs::path>>{{"Alice", alice}, {"X", etranger}, {"Bob", bob}}}) {
    const ResultatCalcul r = calcule(calcul, journaux);
    ASSERT_EQ(r.journaux.size(), journaux.size());
    EXPECT_EQ(r.lisibles().size(), journaux.size() - 1);
    for (const JournalSuivi& s : r.journaux)
      if (s.apprenant == "X") {
        EXPECT_TRUE(s.lu && s.lu->erreur);
      }
    verifie(r, "with a journal that cannot be read");
  }
}
