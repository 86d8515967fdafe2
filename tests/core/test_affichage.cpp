#include <gtest/gtest.h>

#include "Affichage.h"
#include "Chrono.h"
#include "SystemeVirtuel.h"

namespace {

// The question cycle's calls into the score, in the window's order, on
// virtual time. The figure takes `dureeFigure` ms before the clock starts.
struct Cycle {
  SystemeVirtuel s{HeureLocale{2026, 3, 14, 10, 0, 0, 0}};
  EtatSerie e;
  TextesAffiche affiche;
  TextesNote note;

  Cycle() {
    e.moyenne = 21;
    affiche = textesAffiche(e, s.regionaux);
  }
  void demande(int dureeFigure = 1500) {
    ++e.questions;
    affiche = textesAffiche(e, s.regionaux);
    s.avanceMs(dureeFigure);
    e.enattente = true;
    maj(e, s);
    marqueDebut(e);
  }
  void juste(int apresMs) {
    s.avanceMs(apresMs);
    maj(e, s);
    marqueFin(e);
    ++e.justes;
    affiche = textesAffiche(e, s.regionaux);
    e.enattente = false;
    note = calculeNote(e, s.regionaux);
  }
  void fausse(int apresMs) {
    s.avanceMs(apresMs);
    ++e.fausses;
    affiche = textesAffiche(e, s.regionaux);
    note = calculeNote(e, s.regionaux);
  }
  void abandon(int apresMs) {
    s.avanceMs(apresMs);
    maj(e, s);
    marqueFin(e);
    ++e.abandons;
    e.enattente = false;
    affiche = textesAffiche(e, s.regionaux);
    note = calculeNote(e, s.regionaux);
  }
};

}  // namespace

TEST(Affichage, StartShowsZeroCountersAndBareLabels) {
  Cycle c;
  EXPECT_EQ(c.affiche.label3, "Questions: 0");
  EXPECT_EQ(c.affiche.label4, "Justes : 0");
  EXPECT_EQ(c.affiche.label5, "Fausses : 0");
  EXPECT_EQ(c.affiche.label6, "Abandons : 0");
  EXPECT_EQ(c.affiche.label7, "Réflexion moy.: ");
  EXPECT_EQ(c.affiche.label8, "Note  :");
}

TEST(Affichage, RightAnswerThenNextQuestion) {
  Cycle c;
  c.demande();
  EXPECT_EQ(c.affiche.label8, "Note  :");  // no judgement yet
  c.juste(7000);
  EXPECT_EQ(c.note.label8, "Moyenne  : 20");
  EXPECT_EQ(c.note.label7, "Réflexion moy.: 7 sec.");
  c.demande();
  EXPECT_EQ(c.affiche.label8, "Note  :20");
  EXPECT_EQ(c.affiche.label7, "Réflexion moy.: ");
  EXPECT_EQ(c.affiche.label3, "Questions: 2");
}

TEST(Affichage, GradeSequences) {
  struct Cas {
    const char* suite;  // j: right, f: wrong, a: give-up, each on its own question
    const char* moyenne;
    const char* note;
  };
  for (const Cas& cas : {Cas{"jjf", "Moyenne  : 13.33", "Note  :13.33"}, Cas{"jff", "Moyenne  : 6.666", "Note  :6.666"},
                         Cas{"aaa", "Moyenne  : 0", "Note  :0"}, Cas{"jjjjjjf", "Moyenne  : 17.14", "Note  :17.14"}}) {
    Cycle c;
    for (const char* p = cas.suite; *p != '\0'; ++p) {
      c.demande();
      if (*p == 'j') c.juste(2000);
      if (*p == 'a') c.abandon(2000);
      if (*p == 'f') c.fausse(2000);
    }
    EXPECT_EQ(c.note.label8, cas.moyenne) << cas.suite;
    c.demande();
    EXPECT_EQ(c.affiche.label8, cas.note) << cas.suite;
  }
}

TEST(Affichage, WrongAnswerAddsNoTimeButCountsTheWaitingQuestion) {
  Cycle c;
  c.demande();
  c.juste(5000);
  c.demande();
  c.fausse(3000);
  EXPECT_EQ(c.note.label7, "Réflexion moy.: 2.5 sec.");
  // Wrong then right on one question: the time of the wrong answer counts.
  c.juste(4000);
  EXPECT_EQ(c.e.reflexion, 12);
  EXPECT_EQ(c.note.label7, "Réflexion moy.: 6 sec.");
  EXPECT_EQ(c.note.label8, "Moyenne  : 13.33");
}

TEST(Affichage, AverageCutKeepsTheSeparatorAndUsesTheRegionalOne) {
  Cycle c;
  c.demande();
  c.juste(123000);
  c.demande();
  c.abandon(124000);
  EXPECT_EQ(c.note.label7, "Réflexion moy.: 123. sec.");
  c.s.regionaux.separateurDecimal = ",";
  c.demande();
  c.fausse(1000);
  EXPECT_EQ(c.note.label8, "Moyenne  : 6,666");
  EXPECT_EQ(c.note.label7, "Réflexion moy.: 82,3 sec.");
}

TEST(Affichage, CountsInPlainDecimal) {
  EtatSerie e;
  e.questions = 1234567;
  e.justes = 1000;
  e.moyenne = 21;
  EXPECT_EQ(textesAffiche(e, {}).label3, "Questions: 1234567");
  EXPECT_EQ(textesAffiche(e, {}).label4, "Justes : 1000");
}

TEST(Affichage, NoteNeverDividesByZero) {
  // A reset during an avalanche ask leaves the question waiting with the
  // counters at 0; its answer is then judged with no question counted.
  Cycle c;
  c.demande();
  c.e.questions = 0;
  c.e.justes = c.e.fausses = c.e.abandons = 0;
  c.e.moyenne = 21;
  c.e.reflexion = 0;
  c.juste(3000);
  EXPECT_EQ(c.note.label8, "Moyenne  : 20");
  EXPECT_EQ(c.note.label7, "Réflexion moy.: ");

  // And with no judgement at all: no grade, moyenne stays 21.
  EtatSerie e;
  e.moyenne = 21;
  e.enattente = true;
  const auto t = calculeNote(e, {});
  EXPECT_EQ(e.moyenne, 21);
  EXPECT_EQ(t.label8, "Moyenne  : ");
  EXPECT_EQ(t.label7, "Réflexion moy.: ");
}
