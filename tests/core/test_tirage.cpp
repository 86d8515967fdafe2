#include <gtest/gtest.h>

#include "SystemeVirtuel.h"
#include "Tirage.h"

// Expected values worked out from the formula: seed := seed × 134775813 + 1
// (mod 2^32), draw = (seed × n) >> 32, seed from the UTC time of day in ms.
TEST(Tirage, ReseedsFromUtcTimeOfDayAndDrawsHighBits) {
  struct Cas {
    HeureLocale utc;
    std::int32_t n;
    std::uint32_t graine;  // seed after the draw
    std::int32_t tirage;
  };
  const Cas cas[] = {
      {{2026, 3, 14, 10, 0, 0, 0}, 24, 3497956609u, 19},      // 36000000 ms
      {{2026, 3, 14, 10, 0, 0, 0}, 3, 3497956609u, 2},
      {{2026, 3, 14, 0, 0, 0, 0}, 24, 1u, 0},                 // 0 ms: seed 0 → 1
      {{2026, 3, 14, 23, 59, 59, 999}, 24, 3106359292u, 17},  // 86399999 ms
      {{2026, 3, 14, 12, 34, 56, 789}, 1000, 2099557098u, 488},
  };
  for (const auto& c : cas) {
    SystemeVirtuel s(c.utc);
    s.decalageLocal(std::chrono::hours(2));  // local time plays no part
    EXPECT_EQ(hasard(s, c.n), c.tirage);
    EXPECT_EQ(graineAleatoire, c.graine);
  }
}

TEST(Tirage, DrawsWithoutReseedFollowTheSequence) {
  SystemeVirtuel s({2026, 3, 14, 10, 0, 0, 0});
  reseme(s);
  EXPECT_EQ(graineAleatoire, 36000000u);
  EXPECT_EQ(tire(24), 19);
  EXPECT_EQ(tire(24), 0);
  EXPECT_EQ(tire(24), 18);
}

TEST(Tirage, SameClockReadingGivesSameDraw) {
  SystemeVirtuel s({2026, 3, 14, 10, 0, 0, 0});
  s.lectureAvance = false;
  const auto premier = hasard(s, 24);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(hasard(s, 24), premier);
}
