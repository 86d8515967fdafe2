// The slope of a learner's grades over the period shown, and the system's
// errors in French.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <vector>

#include "ErreurSysteme.h"
#include "Pente.h"

namespace {
constexpr double jour = 86400;
}

TEST(Pente, PointsPerMonthOverThePeriod) {
  // From 5.6 to 10 in a straight line over 90 days: 4.4 points in 90 days.
  std::vector<PointCourbe> montee;
  for (int i = 0; i <= 30; ++i) montee.push_back({1.7e9 + i * 3 * jour, 5.6 + 4.4 * i / 30});
  EXPECT_NEAR(*penteParMois(montee), 4.4 / 90 * 30.436875, 1e-9);

  // Noise around the line, a gap, and the last five lower than the five before
  // do not turn the longer run around.
  std::vector<PointCourbe> bruit = montee;
  for (std::size_t i = 0; i < bruit.size(); ++i) bruit[i].y += (i % 2 == 0 ? 1.5 : -1.5);
  for (std::size_t i = bruit.size() - 5; i < bruit.size(); ++i) bruit[i].y -= 2;
  bruit.insert(bruit.begin() + 3, {1.7e9 + 8 * jour, std::nan("")});
  const auto p = penteParMois(bruit);
  ASSERT_TRUE(p.has_value());
  EXPECT_GT(*p, 0.5);

  const struct {
    const char* cas;
    std::vector<PointCourbe> points;
    std::optional<double> attendu;
  } cas[] = {
      {"flat", {{0, 12}, {10 * jour, 12}, {20 * jour, 12}}, 0.0},
      {"falling a point a month", {{0, 15}, {secondesParMois, 14}, {2 * secondesParMois, 13}}, -1.0},
      {"one grade", {{0, 12}}, std::nullopt},
      {"gaps only beside one grade", {{0, 12}, {20 * jour, std::nan("")}}, std::nullopt},
      {"under a week", {{0, 5}, {6 * jour, 15}}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cas) {
    const auto r = penteParMois(c.points);
    ASSERT_EQ(r.has_value(), c.attendu.has_value()) << c.cas;
    if (r) {
      EXPECT_NEAR(*r, *c.attendu, 1e-9) << c.cas;
    }
  }
}

TEST(ErreurSysteme, FrenchTextsWhateverTheCLibrary) {
  EXPECT_EQ(texteErreurSysteme(EACCES), "permission refusée");
  EXPECT_EQ(texteErreurSysteme(EIO), "erreur d'entrée-sortie du disque");
  EXPECT_EQ(texteErreurSysteme(ENOSPC), "plus de place sur le disque");
  EXPECT_EQ(texteErreurSysteme(9999), "erreur système n° 9999");
}
