#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "OrdreEnFond.h"
#include "Serie.h"
#include "SystemeVirtuel.h"
#include "Tirage.h"
#include "Tonalites.h"

namespace {

// A clock whose UTC reading moves on by 1 ms only every `pas` readings, and
// which remembers every reading, so a test sees how many times it changed.
class HorlogeLente : public SystemeVirtuel {
 public:
  explicit HorlogeLente(int pas) : pas_(pas) { lectureAvance = false; }
  std::int64_t msUtcDuJour() override {
    const auto ms = SystemeVirtuel::msUtcDuJour();
    lectures.push_back(ms);
    if (++compte_ % pas_ == 0) avanceMs(1);
    return ms;
  }
  void dormirJusqua(std::chrono::nanoseconds echeance) override {
    ++attentes;
    SystemeVirtuel::dormirJusqua(echeance);
  }
  std::vector<std::int64_t> lectures;
  std::size_t attentes = 0;

 private:
  int pas_;
  int compte_ = 0;
};

// A clock that moves only when waited on, and remembers every reading and
// how many waits there were.
class HorlogeComptee : public SystemeVirtuel {
 public:
  HorlogeComptee() { lectureAvance = false; }
  std::int64_t msUtcDuJour() override {
    lectures.push_back(SystemeVirtuel::msUtcDuJour());
    return lectures.back();
  }
  void dormirJusqua(std::chrono::nanoseconds echeance) override {
    ++attentes;
    SystemeVirtuel::dormirJusqua(echeance);
  }
  std::vector<std::int64_t> lectures;
  std::size_t attentes = 0;
};

void verifiePermutation(const EtatSerie& e) {
  std::vector<std::int32_t> cles(e.ordre.begin() + 1, e.ordre.begin() + 25);
  std::sort(cles.begin(), cles.end());
  for (std::int32_t k = 1; k <= 24; ++k) EXPECT_EQ(cles[k - 1], k);
  for (int j = 25; j <= 40; ++j) EXPECT_EQ(e.ordre[j], EtatSerie::vide) << "slot " << j;
}

}  // namespace

TEST(Permute, FillsSlots1To24WithAPermutationAndMarksTheRestEmpty) {
  for (int depart = 0; depart < 20; ++depart) {
    SystemeVirtuel s({2026, 3, 14, 10, 0, depart, depart * 37});
    EtatSerie e;
    e.ordre.fill(7);
    e.rang = 13;
    permute(e, s, 24);
    verifiePermutation(e);
    EXPECT_EQ(e.rang, 1);
  }
}

// The first series' order, shuffled on a thread of its own, is the very order
// permute makes from the same clock readings, handed over with rang 1; a
// shuffle nobody took is stopped by its owner's end (its next reading).
TEST(OrdreEnFond, GivesPermutesOrderFromTheSameClock) {
  for (int depart = 0; depart < 5; ++depart) {
    const HeureLocale debut{2026, 3, 14, 10, 0, depart, depart * 53};
    SystemeVirtuel temoin(debut), fond(debut);
    EtatSerie attendu;
    permute(attendu, temoin, taillePasse);

    EtatSerie e;
    e.ordre.fill(7);
    OrdreEnFond ordre(fond, taillePasse);
    ordre.donne(e);
    EXPECT_EQ(e.ordre, attendu.ordre);
    EXPECT_EQ(e.rang, 1);
    EXPECT_EQ(fond.maintenantMs(), temoin.maintenantMs()) << "as many clock readings as permute";
  }
  SystemeVirtuel s;
  { OrdreEnFond pasPris(s, taillePasse); }  // returns: the thread stopped or had ended
}

// On a clock that repeats its reading, the background shuffle waits after
// each repeat instead of spinning (one wait per repeat, none otherwise), and
// still gives a full order.
TEST(OrdreEnFond, WaitsInsteadOfSpinningBetweenReadingsOfOneMillisecond) {
  HorlogeLente s(5);
  EtatSerie e;
  {
    OrdreEnFond ordre(s, taillePasse);
    ordre.donne(e);
  }
  verifiePermutation(e);
  EXPECT_EQ(e.rang, 1);
  std::size_t repetitions = 0;
  for (std::size_t i = 1; i < s.lectures.size(); ++i) repetitions += s.lectures[i] == s.lectures[i - 1];
  ASSERT_GT(repetitions, 0u);
  EXPECT_EQ(s.attentes, repetitions);
}

// On a clock that moves with time alone (its readings cost none, so only the
// waits move it), the background shuffle still reads every millisecond, none
// skipped, with at most three wake-ups per millisecond.
TEST(OrdreEnFond, ReadsEveryMillisecondWithFewWakeUps) {
  for (int phase : {0, 150, 420, 999}) {  // where in its millisecond the clock starts (µs)
    HorlogeComptee s;
    s.avance(std::chrono::microseconds(phase));
    EtatSerie e;
    {
      OrdreEnFond ordre(s, taillePasse);
      ordre.donne(e);
    }
    verifiePermutation(e);
    ASSERT_GE(s.lectures.size(), 2u);
    const auto millisecondes = s.lectures.back() - s.lectures.front();
    ASSERT_GT(millisecondes, 0) << "phase " << phase;
    for (std::size_t i = 1; i < s.lectures.size(); ++i)
      ASSERT_LE(s.lectures[i] - s.lectures[i - 1], 1) << "phase " << phase << ", reading " << i;
    EXPECT_LE(s.attentes, static_cast<std::size_t>(3 * millisecondes)) << "phase " << phase;
  }
}

// A background shuffle that has not ended by the first question (a machine
// so busy that its lowest-priority thread does not run) is waited for at
// most OrdreEnFond::borne on the clock; the question then shuffles the order
// itself, and the thread, running again, stops at its next reading.
class HorlogeFigee : public SystemeVirtuel {
 public:
  HorlogeFigee() { lectureAvance = false; }
  std::int64_t msUtcDuJour() override {
    if (std::this_thread::get_id() != principal_) {  // the background thread: held until let go
      std::unique_lock<std::mutex> l(m_);
      ++lecturesFond;
      cv_.notify_all();
      cv_.wait(l, [this] { return libre_; });
    }
    avanceMs(1);
    return SystemeVirtuel::msUtcDuJour();
  }
  std::chrono::nanoseconds monotone() override {
    if (std::this_thread::get_id() == principal_) avanceMs(1);  // the waiting side moves time on
    return SystemeVirtuel::monotone();
  }
  void attendFond() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return lecturesFond > 0; });
  }
  void libere() {
    std::lock_guard<std::mutex> l(m_);
    libre_ = true;
    cv_.notify_all();
  }
  int lecturesFond = 0;

 private:
  const std::thread::id principal_ = std::this_thread::get_id();
  std::mutex m_;
  std::condition_variable cv_;
  bool libre_ = false;
};

TEST(OrdreEnFond, TheFirstQuestionWaitsForAStarvedShuffleOnlyWithinItsBound) {
  HorlogeFigee s;
  EtatSerie e;
  {
    OrdreEnFond ordre(s, taillePasse);
    s.attendFond();  // the thread is held in its first reading
    const auto debut = s.monotone();
    ordre.donne(e);
    const auto attente = s.monotone() - debut;
    EXPECT_GE(attente, OrdreEnFond::borne);
    // Two bounded waits (for the order, then for the thread to stop), and the
    // question's own draw: its readings move this clock 1 ms each (about 34).
    EXPECT_LE(attente, 2 * OrdreEnFond::borne + std::chrono::milliseconds(50)) << "the wait is bounded";
    verifiePermutation(e);
    EXPECT_EQ(e.rang, 1);
    s.libere();
  }  // joined: it stopped at its next reading
  EXPECT_EQ(s.lecturesFond, 1) << "the thread read the clock once more and stopped before drawing";
}

TEST(Permute, ConsecutiveStartSlotsDifferAndTheShuffleWaitsForTheClock) {
  HorlogeLente s(5);
  EtatSerie e;
  permute(e, s, 24);
  verifiePermutation(e);

  // Replay the draws from the recorded readings: the accepted start slots of
  // consecutive values never repeat, a repeated draw was refused.
  std::vector<std::int32_t> departs;
  std::int32_t precedent = 0;
  int refus = 0;
  for (auto ms : s.lectures) {
    graineAleatoire = static_cast<std::uint32_t>(ms);
    const std::int32_t j = 1 + tire(24);
    if (!departs.empty() && j == precedent) {
      ++refus;
      continue;
    }
    departs.push_back(j);
    precedent = j;
  }
  ASSERT_EQ(departs.size(), 24u);
  EXPECT_GT(refus, 0);
  for (std::size_t i = 1; i < departs.size(); ++i) EXPECT_NE(departs[i], departs[i - 1]);

  std::set<std::int64_t> valeurs(s.lectures.begin(), s.lectures.end());
  EXPECT_GE(valeurs.size() - 1, 23u) << "clock changes during one shuffle";
}

TEST(InitSerie, ResetsCountersAndOrderKeepsTheRest) {
  SystemeVirtuel s;
  EtatSerie e;
  e.ton = 7;
  e.tonique = 66;
  e.exercice = 4;
  e.niveau = 2;
  e.questions = 9;
  e.justes = 8;
  e.fausses = 3;
  e.abandons = 1;
  e.renversement = 2;
  e.accord = "606467";
  e.enattente = true;
  e.repondu = true;
  e.moyenne = 13.5;
  e.heure = 100;
  e.debut = 90;
  e.fin = 95;
  e.reflexion = 78;
  e.rang = 17;
  initSerie(e, s);
  EXPECT_EQ(e.questions, 0);
  EXPECT_EQ(e.justes, 0);
  EXPECT_EQ(e.fausses, 0);
  EXPECT_EQ(e.abandons, 0);
  EXPECT_EQ(e.moyenne, 21.0);
  EXPECT_FALSE(e.enattente);
  EXPECT_EQ(e.reflexion, 0);
  EXPECT_EQ(e.rang, 1);
  verifiePermutation(e);
  // Kept as they were.
  EXPECT_EQ(e.ton, 7);
  EXPECT_EQ(e.tonique, 66);
  EXPECT_EQ(e.exercice, 4);
  EXPECT_EQ(e.niveau, 2);
  EXPECT_EQ(e.renversement, 2);
  EXPECT_EQ(e.accord, "606467");
  EXPECT_TRUE(e.repondu);
  EXPECT_EQ(e.heure, 100);
  EXPECT_EQ(e.debut, 90);
  EXPECT_EQ(e.fin, 95);
}

TEST(PrendTon, Level1PassAsksTheFifteenKeysOfArmure3) {
  for (int depart = 0; depart < 10; ++depart) {
    SystemeVirtuel s({2026, 3, 14, 9, depart, 0, depart * 101});
    EtatSerie e;
    e.niveau = 1;
    initSerie(e, s);
    std::set<std::int32_t> vues;
    for (int q = 0; q < 15; ++q) {
      const auto cle = prendTon(e, s);
      EXPECT_EQ(cle, e.ton);
      EXPECT_TRUE(dansArmure3(cle)) << cle;
      vues.insert(cle);
    }
    EXPECT_EQ(vues.size(), 15u);
    // Level 1 never asks a key outside armure3, across later passes too.
    for (int q = 0; q < 100; ++q) EXPECT_TRUE(dansArmure3(prendTon(e, s)));
  }
}

TEST(PrendTon, Level2PassAsksAll24ThenShufflesAnew) {
  SystemeVirtuel s;
  EtatSerie e;
  e.niveau = 2;
  initSerie(e, s);
  const auto premierePasse = e.ordre;
  std::set<std::int32_t> vues;
  for (int q = 1; q <= 24; ++q) {
    EXPECT_EQ(prendTon(e, s), premierePasse[q]);
    EXPECT_GE(e.rang, 1);
    EXPECT_LE(e.rang, 24);
    vues.insert(e.ton);
  }
  EXPECT_EQ(vues.size(), 24u);
  EXPECT_EQ(e.rang, 1);  // the 24th take shuffled anew
  verifiePermutation(e);
  EXPECT_EQ(prendTon(e, s), e.ordre[1]);
}
