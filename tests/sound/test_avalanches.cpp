// Avalanches: the chords of each key, the runs, and what stops them.
#include <string>
#include <vector>

#include "BancSon.h"
#include "Tonalites.h"

namespace {
struct Dyade {
  int bas, haut;
  std::int64_t ms;  // of its Note Ons
};
}  // namespace

class AvalancheTest : public BancSon {
 protected:
  void SetUp() override {
    BancSon::SetUp();
    ouvre();
  }
  // Every run draws (debut, fin) from its seed.
  void courses(const std::vector<std::pair<int, int>>& bornes) {
    for (const auto& [a, b] : bornes) sys.graines.push_back(graineDonnant(a, b));
  }
  void joue(int cle) {
    e.ton = cle;
    e.tonique = toniqueDe(cle);
    avalanchesmaj(e, cle);
  }
  // The chords played: pairs of Note Ons, checked to be followed by their Note Offs 200 ms later.
  std::vector<Dyade> dyades() {
    std::vector<Dyade> d;
    const auto& m = enr->messages;
    for (std::size_t k = 0; k + 3 < m.size(); k += 4) {
      EXPECT_EQ(m[k].statut, 0x90);
      EXPECT_EQ(m[k + 2].texte(), "80 " + m[k].texte().substr(3, 2) + " 00");
      EXPECT_EQ(m[k + 2].ms - m[k].ms, 200);
      d.push_back({m[k].donnee1, m[k + 1].donnee1, ms(m[k])});
    }
    EXPECT_EQ(m.size() % 4, 0u);
    EXPECT_EQ(enr->notesTenues(), 0) << "every Note On has its Note Off";
    return d;
  }
  EtatSerie e;
};

TEST_F(AvalancheTest, ChordsOfTheKeys) {
  struct Cas {
    int cle, i, bas, haut;
  };
  const std::vector<Cas> cas = {
      {1, 0, 50, 59}, {1, 5, 59, 67},  {1, 17, 79, 88}, {13, 3, 55, 63},  // DO major, DO minor
      {12, 0, 49, 58}, {24, 0, 49, 58},                                   // lowest of all
      {11, 17, 89, 98}, {23, 17, 89, 97},                                 // highest
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("key " + std::to_string(c.cle) + " chord " + std::to_string(c.i));
    enr->messages.clear();
    sys.graines.assign(10, graineDonnant(c.i, c.i));
    joue(c.cle);
    const auto d = dyades();
    ASSERT_EQ(d.size(), 10u) << "ten runs of a single chord";
    EXPECT_EQ(d[0].bas, c.bas);
    EXPECT_EQ(d[0].haut, c.haut);
  }
}

TEST_F(AvalancheTest, RunsClimbAndFallIncludingBothEnds) {
  courses({{17, 0}, {4, 4}, {2, 6}, {9, 9}, {0, 1}, {1, 0}, {5, 5}, {5, 5}, {5, 5}, {5, 5}});
  joue(1);
  const auto d = dyades();
  // Lower notes in DO major: chord i has the scale's entry i + 48.
  const int bas[18] = {50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
  std::vector<int> attendu;
  for (int i = 17; i >= 0; --i) attendu.push_back(bas[i]);
  attendu.push_back(bas[4]);
  for (int i = 2; i <= 6; ++i) attendu.push_back(bas[i]);
  attendu.push_back(bas[9]);
  attendu.insert(attendu.end(), {bas[0], bas[1], bas[1], bas[0], bas[5], bas[5], bas[5], bas[5]});
  std::vector<int> joues;
  for (const auto& x : d) joues.push_back(x.bas);
  EXPECT_EQ(joues, attendu);
  for (std::size_t k = 0; k < d.size(); ++k) EXPECT_EQ(d[k].ms, 200 * static_cast<std::int64_t>(k)) << k;
  EXPECT_EQ(sys.pompages, static_cast<int>(d.size())) << "one message pump before each chord";
}

TEST_F(AvalancheTest, AnAnswerStopsItAfterTheSoundingChord) {
  struct Cas {
    const char* nom;
    int pompeQuiRepond;  // 1: answered before the first chord
    bool parFin;         // the program is asked to end instead
    std::size_t dyades;
  };
  for (const Cas& c : {Cas{"answered before the start", 1, false, 0}, Cas{"answered during the run", 4, false, 3},
                       Cas{"program asked to end", 6, true, 5}}) {
    SCOPED_TRACE(c.nom);
    enr->messages.clear();
    annuleDemandeFin();
    e.repondu = false;
    sys.pompages = 0;
    sys.graines.assign(10, graineDonnant(0, 17));
    sys.surTraiteMessages = [&] {
      if (sys.pompages != c.pompeQuiRepond) return;
      if (c.parFin) demandeFin();
      else e.repondu = true;
    };
    depart = sys.maintenantMs();
    joue(1);
    EXPECT_EQ(dyades().size(), c.dyades);
    EXPECT_EQ(sys.pompages, c.pompeQuiRepond) << "no pump after the stop";
    EXPECT_EQ(sys.maintenantMs() - depart, 200 * static_cast<std::int64_t>(c.dyades)) << "the last chord sounds whole";
  }
  annuleDemandeFin();
}

TEST_F(AvalancheTest, HandlersRunBetweenChordsPlayOnTheirOwnTimeAndMayMoveTheTonic) {
  sys.graines.assign(10, graineDonnant(0, 0));
  sys.surTraiteMessages = [&] {
    if (sys.pompages == 2) {
      sys.avanceMs(37);  // the handler takes some time, then plays the right-answer figure
      Midi->Bravo();
    }
    if (sys.pompages == 3) e.tonique += 2;  // changed by a handler: heard from the next chord built
  };
  joue(1);
  const auto& m = enr->messages;
  // chord 1 (4 messages), Bravo (10), chords 2..10
  ASSERT_EQ(m.size(), 4u + 10u + 36u);
  EXPECT_EQ(m[4].texte(), "90 56 5F");
  EXPECT_EQ(ms(m[4]), 200 + 37);
  EXPECT_EQ(m[13].ms - m[4].ms, 250) << "Bravo keeps its own timing";
  EXPECT_EQ(ms(m[14]), 200 + 37 + 250) << "the next chord starts right after the handler";
  EXPECT_EQ(m[14].donnee1, 50) << "built before the pump that moved the tonic";
  EXPECT_EQ(m[18].donnee1, 50) << "built before the pump that moved it";
  EXPECT_EQ(m[22].donnee1, 52) << "the first chord built after it";
  EXPECT_EQ(enr->notesTenues(), 0);
}

TEST_F(AvalancheTest, LateWakeUpsDoNotDriftAcrossChords) {
  SystemeEnRetard lent;
  lent.graines.assign(10, graineDonnant(0, 17));
  {
    const SystemeInstalle installe(lent);
    depart = lent.maintenantMs();
    joue(1);
  }
  const auto& m = enr->messages;
  ASSERT_EQ(m.size(), 180u * 4);
  for (std::size_t k = 1; k < 180; ++k) EXPECT_EQ(ms(m[4 * k]), 200 * static_cast<std::int64_t>(k) + 3) << "chord " << k;
  EXPECT_EQ(ms(m.back()), 36000 + 3);
}

// On an output that renders ahead: each chord is handed over whole at the
// previous one's end; a stop cuts what the last chord still rings, unless a
// handler played a figure of its own meanwhile (which replaced it).
TEST_F(AvalancheTest, RenderedAheadEachChordComesAtThePreviousEndAndAStopCutsItsRing) {
  const struct {
    const char* nom;
    int pompeQuiRepond;  // 0: never
    bool bravo;          // the answering handler plays the right-answer figure
    bool parFin;
    std::size_t figures;
    int coupes;
  } cas[] = {{"left alone", 0, false, false, 10, 0},
             {"answered during the run", 4, false, false, 3, 1},
             {"answered and judged right", 4, true, false, 4, 0},
             {"program asked to end", 3, false, true, 2, 1}};
  enr->prendFigures = true;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    enr->figures.clear();
    enr->coupes = 0;
    annuleDemandeFin();
    e.repondu = false;
    sys.pompages = 0;
    sys.graines.assign(10, graineDonnant(3, 3));
    sys.surTraiteMessages = [&] {
      if (sys.pompages != c.pompeQuiRepond) return;
      if (c.parFin) demandeFin();
      else e.repondu = true;
      if (c.bravo) Midi->Bravo();
    };
    depart = sys.maintenantMs();
    joue(1);
    EXPECT_TRUE(enr->messages.empty());
    ASSERT_EQ(enr->figures.size(), c.figures);
    for (std::size_t k = 1; k < enr->figures.size(); ++k)
      EXPECT_EQ(enr->figures[k].debut - enr->figures[k - 1].debut, std::chrono::milliseconds(200)) << k;
    for (const auto& f : enr->figures) EXPECT_EQ(f.partition.duree, std::chrono::milliseconds(c.bravo && &f == &enr->figures.back() ? 250 : 200));
    EXPECT_EQ(enr->coupes, c.coupes);
  }
  annuleDemandeFin();
}
