/*
 * Checks how one line of the trainer's results becomes separate fields, and how a single number in
 * it is read. decoupeLigne gives either pieces or a reason in raison, and the tests look at both
 * sides of that result. Good lines come from a shared body or from ligneAvec; most bad ones cut,
 * extend or replace one part of a good line, so that the expected reason points at that part.
 * Speed and grade are optional within pieces, so a line can read without one of them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LigneLue.h"

namespace {
// Starts with the space that parts it from the date. Without that space the test's name is not
// found; with it but no date, the date is what is missing. The comma both separates fields and
// marks decimals ("8,66 sec., Note: 13,33"), so a plain split at commas would break the numbers.
const std::string corps =
    " Reconnaissance auditive de tonalités , Accords arpégés, jusqu'à 3 altérations, Questions: 9, Justes: 8, "
    "Fausses: 3, Abandons: 1, Rapidité: 8,66 sec., Note: 13,33";
}

TEST(LigneLue, PiecesFoundByTheirLabels) {
  const std::string ligne = "14/03/2026 10:05:09" + corps;
  const auto d = decoupeLigne(ligne);
  ASSERT_TRUE(d.pieces) << d.raison;
  const auto& p = *d.pieces;
  EXPECT_EQ(p.dateHeure, "14/03/2026 10:05:09");
  EXPECT_EQ(p.exercice, 1);
  EXPECT_EQ(p.niveau, 1);
  EXPECT_EQ(p.questions, 9);
  // The counts need not add up to the questions: here 8 right, 3 wrong and 1 given up come from 9
  // questions.
  EXPECT_EQ(p.justes, 8);
  EXPECT_EQ(p.fausses, 3);
  EXPECT_EQ(p.abandons, 1);
  ASSERT_TRUE(p.rapidite);
  EXPECT_DOUBLE_EQ(*p.rapidite, 8.66);
  ASSERT_TRUE(p.note);
  EXPECT_DOUBLE_EQ(*p.note, 13.33);
}

TEST(LigneLue, EveryExerciseAndLevelAndNoGrade) {
  struct Cas {
    const char* texte;
    int exercice, niveau;
    bool note;
  };
  // Neither half of the wording is enough alone: "arpégés" means exercise 1 after "Accords" but 3
  // after "avec renversements". The level comes from the last words, 1 for up to three accidentals
  // and 2 for all keys.
  const Cas cas[] = {
      {", Accords plaqués, toutes tonalités", 2, 2, true},
      {", avec renversements arpégés, jusqu'à 3 altérations", 3, 1, true},
      {", avec renversements plaqués, toutes tonalités", 4, 2, true},
      {", fin de phrases, jusqu'à 3 altérations", 5, 1, false},
      {", Avalanches, toutes tonalités", 6, 2, false},
  };
  for (const auto& c : cas) {
    // An ungraded line must still say so: one that simply ends after the speed is refused as "note
    // absente".
    const std::string fin = c.note ? ", Note: 20" : ", Pas de notation";
    const std::string ligne = std::string("1/2/26 Reconnaissance auditive de tonalités ") + c.texte +
                                ", Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, Rapidité: 0 sec." + fin;
    const auto d = decoupeLigne(ligne);
    ASSERT_TRUE(d.pieces) << c.texte << " " << d.raison;
    EXPECT_EQ(d.pieces->exercice, c.exercice);
    EXPECT_EQ(d.pieces->niveau, c.niveau);
    EXPECT_EQ(d.pieces->note.has_value(), c.note);
  }
}

TEST(LigneLue, MalformedLinesSayWhy) {
  const std::string date = "14/03/2026 10:05:09";
  const std::string bon = date + corps;
  struct Cas {
    std::string ligne;
    const char* raison;
  };
  // The cuts count bytes. The first 60 hold the 19 of the date, the name and " , ", so the
  // exercise is the first thing missing. Dropping 14 takes ", Note: 13,33" (13) and the full stop
  // of "sec.", which spoils the speed; dropping 5 takes just "13,33".
  const Cas cas[] = {
      {"", "nom du test absent"},
      {bon.substr(0, 60), "exercice inconnu"},          // truncated
      {bon.substr(0, bon.size() - 14), "rapidité illisible"},
      {bon.substr(0, bon.find(", Note")), "note absente"},
      {bon.substr(0, bon.find(", Justes")), "décompte illisible"},
      {corps.substr(1), "nom du test absent"},
      {corps, "date absente"},
      {bon + ", Note: 12", "texte en trop"},  // extra fields
      {bon + " x", "note illisible"},
      {date + " Reconnaissance auditive de tonalités , Accords brisés, jusqu'à 3 altérations, Questions: 9",
       "exercice inconnu"},
      {date + " Reconnaissance auditive de tonalités , Accords arpégés, sans armure, Questions: 9", "niveau inconnu"},
      {date + " Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: -9, Justes: 8, "
              "Fausses: 3, Abandons: 1, Rapidité: 8 sec., Note: 1",
       "décompte illisible"},
      {date + " Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: 0, Justes: 0, "
              "Fausses: 0, Abandons: 0, Rapidité: 0 sec., Pas de notation",
       "série sans question"},
      {date + " Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: 9, Justes: 8, "
              "Fausses: 3, Abandons: 1, Rapidité: \xFF\xFE sec., Note: 1",
       "rapidité illisible"},  // garbage bytes
      {bon.substr(0, bon.size() - 5) + "21", "note hors de 0 à 20"},
      {bon + ", Pas de notation", "texte en trop"},
  };
  for (const auto& c : cas) {
    const auto d = decoupeLigne(c.ligne);
    EXPECT_FALSE(d.pieces) << c.ligne;
    // With several faults, the expected reason fixes the order of the checks: the "Accords brisés"
    // line also stops after its questions, yet the exercise is blamed, not the counts.
    EXPECT_EQ(d.raison, c.raison) << c.ligne;
  }
  EXPECT_TRUE(decoupeLigne(bon + "  ").pieces);  // trailing blanks are harmless
}

TEST(LigneLue, NumbersAsTheTrainerCutsThem) {
  struct Cas {
    const char* texte;
    double valeur;
  };
  // Comma and point both mark decimals, and a number cut short keeps what was complete: "123," is
  // 123, "1,5E" is 1.5 and "2E-" is 2.
  const Cas cas[] = {
      {"13,33", 13.33}, {"13.33", 13.33}, {"1234", 1234}, {"8.66", 8.66}, {"123.", 123}, {"123,", 123},
      {"1E-5", 1e-5},   {"1,5E", 1.5},    {"2E-", 2},     {"0", 0},       {"0,001", 0.001},
  };
  for (const auto& c : cas) {
    const auto v = lisNombre(c.texte);
    ASSERT_TRUE(v) << c.texte;
    EXPECT_DOUBLE_EQ(*v, c.valeur) << c.texte;
  }
  for (const char* faux : {"", ",", "E", "1,2,3", "1 2", "NAN", "INF", "x1", "1x"})
    EXPECT_FALSE(lisNombre(faux)) << faux;
}

namespace {
// Takes the values as text, so that a test can pass numbers too long or too large for any numeric
// type.
std::string ligneAvec(const std::string& questions, const std::string& justes, const std::string& rapidite,
                      const std::string& fausses = "3") {
  return "14/03/2026 10:05:09 Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: " +
         questions + ", Justes: " + justes + ", Fausses: " + fausses + ", Abandons: 1, Rapidité: " + rapidite +
         " sec., Note: 13,33";
}
}  // namespace

// Counts and times no learner's series has make the line unreadable; the
// bounds themselves still read.
TEST(LigneLue, ImplausibleCountsAndTimesAreRefused) {
  struct Cas {
    std::string ligne;
    const char* raison;  // empty: the line reads
  };
  // Each limit is tried on both sides: 100000 reads and 100001 does not, 86400 reads and 86400,5
  // does not. Twelve digits still parse and are then judged implausible, while thirteen are
  // already unreadable. Likewise 1E+308 fits a double and fails on its size, but 1E+309 overflows.
  const Cas cas[] = {
      {ligneAvec("100000", "8", "8,66"), ""},
      {ligneAvec("100001", "8", "8,66"), "décompte invraisemblable"},
      {ligneAvec("9", "100001", "8,66"), "décompte invraisemblable"},
      {ligneAvec("9", "8", "8,66", "999999999999"), "décompte invraisemblable"},
      {ligneAvec("9", "8", "8,66", "9999999999999"), "décompte illisible"},  // more digits than any count
      {ligneAvec("9", "8", "86400"), ""},
      {ligneAvec("9", "8", "86400,5"), "rapidité invraisemblable"},
      {ligneAvec("9", "8", "1E+308"), "rapidité invraisemblable"},
      {ligneAvec("9", "8", "1E+309"), "rapidité illisible"},  // not a finite number
      {ligneAvec("9", "8", "-1E+308"), ""},                   // negative: see below
  };
  for (const auto& c : cas) {
    const auto d = decoupeLigne(c.ligne);
    // Pieces must be present exactly when no reason is expected, and the next check wants raison
    // empty on success.
    EXPECT_EQ(d.pieces.has_value(), *c.raison == '\0') << c.ligne;
    EXPECT_EQ(d.raison, c.raison) << c.ligne;
  }
}

// A question timed across midnight gives a negative time: the line keeps its
// counts and grade, without a speed.
TEST(LigneLue, NegativeSpeedLeavesTheSpeedEmpty) {
  for (const char* negatif : {"-8,66", "-0,01", "-86399"}) {
    const auto d = decoupeLigne(ligneAvec("9", "8", negatif));
    ASSERT_TRUE(d.pieces) << negatif << " " << d.raison;
    EXPECT_FALSE(d.pieces->rapidite) << negatif;
    EXPECT_EQ(d.pieces->questions, 9);
    EXPECT_EQ(d.pieces->justes, 8);
    ASSERT_TRUE(d.pieces->note);
    EXPECT_DOUBLE_EQ(*d.pieces->note, 13.33);
  }
  // Zero is a measured speed and must stay distinct from an absent one; only values below it are
  // dropped.
  const auto zero = decoupeLigne(ligneAvec("9", "8", "0"));
  ASSERT_TRUE(zero.pieces && zero.pieces->rapidite);
  EXPECT_EQ(*zero.pieces->rapidite, 0);
}
