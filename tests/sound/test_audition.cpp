// Audition: the label, the reference A and its pause, then the figure of the
// exercise in the question's key.
#include <string>
#include <utility>
#include <vector>

#include "BancSon.h"
#include "Tonalites.h"

namespace {
struct Libelle {
  std::string texte;
  std::int64_t ms;
  std::size_t remis;  // messages and figures handed to the output before it
};

struct CasQuestion {
  int ton, exercice, renversement;
  std::string accord;  // "" : accord left as it was
  bool arpege;         // notes one after another (else together)
};

EtatSerie etatPour(const CasQuestion& c) {
  EtatSerie e;
  e.ton = c.ton;
  e.tonique = toniqueDe(c.ton);
  e.exercice = c.exercice;
  e.renversement = c.renversement;
  e.accord = "avant";
  return e;
}
}  // namespace

class AuditionTest : public BancSon {
 protected:
  void joue(EtatSerie& e) {
    libelles.clear();
    Audition(e, [this](const std::string& t) {
      libelles.push_back({t, sys.maintenantMs() - depart, enr->messages.size() + enr->figures.size()});
    });
    fin = sys.maintenantMs() - depart;
  }
  std::vector<Libelle> libelles;
  std::int64_t fin = 0;
};

TEST_F(AuditionTest, EveryFigureComesAfterTheAAndItsPause) {
  const std::vector<CasQuestion> cas = {
      {1, 1, 2, "60646772", true},    // DO major arpeggio, inversion ignored
      {13, 4, 1, "63677275", false},  // DO minor, first inversion, block chord
      {12, 3, 2, "66717578", true},   // SI major (tonic 59), second inversion
      {23, 3, 2, "77828589", true},   // highest figure note, 89
      {11, 4, 2, "77828689", false},  // SIb major, second inversion
      {24, 2, 2, "59626671", false},  // SI minor, lowest tonic, inversion ignored
      {18, 3, 0, "65687277", true},   // FA minor root position
      {5, 1, 0, "64687176", true},
  };
  ouvre();
  for (const CasQuestion& c : cas) {
    SCOPED_TRACE("key " + std::to_string(c.ton) + " exercise " + std::to_string(c.exercice));
    enr->messages.clear();
    depart = sys.maintenantMs();
    EtatSerie e = etatPour(c);
    joue(e);
    EXPECT_EQ(e.accord, c.accord);
    const auto& m = enr->messages;
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m[0].texte(), "90 45 5F");
    EXPECT_EQ(ms(m[0]), 0);
    EXPECT_EQ(m[1].texte(), "80 45 00");
    EXPECT_EQ(ms(m[1]), 500);
    std::string sonnees;
    for (std::size_t k = 2; k < m.size(); ++k) {
      const int rang = c.arpege ? static_cast<int>(k - 2) / 2 : 0;
      const bool on = c.arpege ? k % 2 == 0 : k < 6;
      EXPECT_EQ(m[k].statut, on ? 0x90 : 0x80) << k;
      EXPECT_EQ(ms(m[k]), 1300 + 500 * rang + (on ? 0 : 500)) << k;
      if (on) sonnees += std::to_string(m[k].donnee1);
    }
    EXPECT_EQ(sonnees, c.accord) << "sounds accord in its order";
    EXPECT_EQ(fin, c.arpege ? 3300 : 1800);
    ASSERT_EQ(libelles.size(), 2u);
    EXPECT_EQ(libelles[0].texte, "Voici le LA");
    EXPECT_EQ(libelles[0].ms, 0);
    EXPECT_EQ(libelles[0].remis, 0u) << "before the A";
    EXPECT_EQ(libelles[1].texte, "");
    EXPECT_EQ(libelles[1].ms, 1300) << "cleared after the pause";
  }
}

TEST_F(AuditionTest, ExerciseFiveIsTheAAndThePauseOnly) {
  ouvre();
  EtatSerie e = etatPour({7, 5, 1, "", false});
  joue(e);
  EXPECT_EQ(e.accord, "avant");
  ASSERT_EQ(enr->messages.size(), 2u);
  EXPECT_EQ(enr->notesJouees(), std::vector<int>{69});
  EXPECT_EQ(fin, 1300);
}

TEST_F(AuditionTest, ExerciseSixRunsTheAvalancheAfterThePause) {
  ouvre();
  sys.graines.assign(10, graineDonnant(0, 0));  // ten single-chord runs on chord 0
  EtatSerie e = etatPour({1, 6, 0, "", false});
  joue(e);
  EXPECT_EQ(e.accord, "avant");
  const auto notes = enr->notesJouees();
  ASSERT_EQ(notes.size(), 1u + 20u);
  EXPECT_EQ(notes[1], 50);
  EXPECT_EQ(notes[2], 59);
  EXPECT_EQ(ms(enr->messages[2]), 1300) << "first chord right after the pause";
  EXPECT_EQ(fin, 1300 + 10 * 200);
  EXPECT_EQ(enr->notesTenues(), 0);
}

TEST_F(AuditionTest, WithoutADeviceAQuestionTakesItsNormalTime) {
  enr->present = false;
  ouvre();
  EtatSerie e = etatPour({1, 1, 0, "", true});
  joue(e);
  EXPECT_EQ(fin, 3300);
  EXPECT_EQ(e.accord, "60646772");
  EXPECT_TRUE(enr->messages.empty());
}

TEST_F(AuditionTest, NothingPlaysOnceTheOutputIsClosed) {
  ouvre();
  fermeMidi();
  enr->messages.clear();
  EtatSerie e = etatPour({1, 1, 0, "", true});
  joue(e);
  EXPECT_TRUE(enr->messages.empty());
}

// On an output that renders ahead, the whole question (the A, its pause and
// the figure) is handed over at its start, and the window's timeline stays:
// the caption cleared at 1.3 s, the call returning at the figure's end.
TEST_F(AuditionTest, AnOutputThatRendersAheadGetsTheWholeQuestionAtItsStart) {
  const struct {
    CasQuestion q;
    std::int64_t fin;
    std::size_t messages;
  } cas[] = {{{1, 1, 0, "60646772", true}, 3300, 10}, {{13, 4, 1, "63677275", false}, 1800, 10},
             {{1, 5, 0, "", false}, 1300, 2}};
  enr->prendFigures = true;
  ouvre();
  for (const auto& c : cas) {
    SCOPED_TRACE("exercise " + std::to_string(c.q.exercice));
    enr->figures.clear();
    depart = sys.maintenantMs();
    EtatSerie e = etatPour(c.q);
    joue(e);
    EXPECT_TRUE(enr->messages.empty()) << "nothing sent message by message";
    ASSERT_EQ(enr->figures.size(), 1u);
    const auto& f = enr->figures[0];
    EXPECT_EQ(f.recue, f.debut) << "handed over when it is due";
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(f.recue).count(), depart);
    ASSERT_EQ(f.partition.messages.size(), c.messages);
    EXPECT_EQ(f.partition.messages[0].message, 0x5F4590u) << "the A first";
    EXPECT_EQ(f.partition.messages[1].quand, std::chrono::milliseconds(500));
    if (c.messages > 2) {
      EXPECT_EQ(f.partition.messages[2].quand, std::chrono::milliseconds(1300)) << "the figure";
    }
    EXPECT_EQ(f.partition.duree, std::chrono::milliseconds(c.fin));
    EXPECT_EQ(fin, c.fin) << "returns at the figure's known end";
    const std::vector<std::pair<std::string, std::int64_t>> attendus = {{"Voici le LA", 0}, {"", 1300}};
    ASSERT_EQ(libelles.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(libelles[k].texte, attendus[k].first);
      EXPECT_EQ(libelles[k].ms, attendus[k].second);
      EXPECT_EQ(libelles[k].remis, 1u) << "written once the figure is in the output's hands";
    }
  }
}
