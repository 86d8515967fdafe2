/*
 * Checks how maj, marqueDebut and marqueFin turn a virtual local clock into a reflection time of
 * whole seconds. Each mark follows a maj, which loads the time of day into the EtatSerie, and the
 * result is read as fin - debut. The cases cover second boundaries, midnight and jumps of the
 * local clock.
 */
#include <gtest/gtest.h>

#include "Chrono.h"
#include "SystemeVirtuel.h"

namespace {
// One question's reflection time: the clock starts at `depart` local time,
// the answer comes `dureeMs` later, the local clock jumping by `saut` meanwhile.
double reflexion(HeureLocale depart, std::int64_t dureeMs, std::chrono::milliseconds saut = {}) {
  SystemeVirtuel s(depart);
  s.lectureAvance = false;
  EtatSerie e;
  maj(e, s);
  marqueDebut(e);
  s.avanceMs(dureeMs / 2);
  s.decalageLocal(saut);
  // Taking the remainder keeps odd durations whole: 999 ms advances by 499, then 500.
  s.avanceMs(dureeMs - dureeMs / 2);
  maj(e, s);
  marqueFin(e);
  return e.fin - e.debut;
}
}  // namespace

TEST(Chrono, MajReadsWholeSecondsOfTheLocalDay) {
  SystemeVirtuel s({2026, 3, 14, 13, 45, 7, 999});
  EtatSerie e;
  maj(e, s);
  EXPECT_EQ(e.heure, 13 * 3600 + 45 * 60 + 7);
  EXPECT_EQ(e.heureMilli, 999);
}

TEST(Chrono, CountsWholeSecondBoundariesOfTheClock) {
  struct Cas {
    int milli;
    std::int64_t duree;
    double secondes;
  };
  const Cas cas[] = {
      {900, 200, 1},   // 10:00:00.9 → 10:00:01.1
      {100, 800, 0},   // 10:00:00.1 → 10:00:00.9
      {0, 7000, 7},
      {999, 1, 1},
      {0, 999, 0},
  };
  for (const auto& c : cas)
    EXPECT_EQ(reflexion({2026, 3, 14, 10, 0, 0, c.milli}, c.duree), c.secondes) << c.milli << "+" << c.duree;
}

TEST(Chrono, StaysRightAcrossMidnightDaylightSavingAndClockChanges) {
  using std::chrono::hours;
  using std::chrono::minutes;
  EXPECT_EQ(reflexion({2026, 3, 14, 23, 59, 58, 500}, 5000), 5);           // past midnight
  // The local clock ends at 03:00:02, so subtracting times of day would give 3604 s; the jump must
  // not count.
  EXPECT_EQ(reflexion({2026, 3, 29, 1, 59, 58, 0}, 4000, hours(1)), 4);    // clocks go forward
  EXPECT_EQ(reflexion({2026, 10, 25, 2, 59, 58, 0}, 4000, -hours(1)), 4);  // clocks go back
  EXPECT_EQ(reflexion({2026, 3, 14, 10, 0, 0, 0}, 9000, -minutes(3)), 9);  // set by hand
}

TEST(Chrono, FinIsTheLastReadingOnAnOrdinaryDay) {
  SystemeVirtuel s({2026, 3, 14, 10, 0, 0, 250});
  EtatSerie e;
  maj(e, s);
  marqueDebut(e);
  s.avanceMs(12'345);
  maj(e, s);
  marqueFin(e);
  // 10:00:00.250 plus 12.345 s reads 10:00:12, so both are 36012.
  EXPECT_EQ(e.fin, e.heure);
  EXPECT_EQ(e.debut, 36000);
}
