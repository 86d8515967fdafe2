/*
 * Checks how synthese gathers learners' series into groups, one for each learner, exercise and
 * level, and what it derives from them. Rates, grade and mean speed are worked out from summed
 * counts, while the best grade and the trend use the grades of single series. A figure with
 * nothing to divide by stays empty instead of becoming zero. A filter narrows the series before
 * grouping, so groups left without any do not appear.
 */
#include <gtest/gtest.h>

#include "Synthese.h"

namespace {
SerieLue serie(int jour, int exercice, int niveau, std::int64_t q, std::int64_t j, std::int64_t f, std::int64_t a,
               std::optional<double> rapidite, std::optional<double> note) {
  SerieLue s;
  // The time is fixed at 10:00:00, which the period filter below relies on for its upper bound.
  s.quand = {2026, 3, jour, 10, 0, 0};
  s.exercice = exercice;
  s.niveau = niveau;
  s.questions = q;
  s.justes = j;
  s.fausses = f;
  s.abandons = a;
  s.rapidite = rapidite;
  s.note = note;
  return s;
}
}  // namespace

TEST(Synthese, SumsRatesAndGradeFromTheCounts) {
  const std::vector<SerieLue> alice = {
      serie(1, 1, 1, 9, 8, 3, 1, 8.66, 13.33),
      serie(2, 1, 1, 1, 0, 0, 0, 2, std::nullopt),  // no grade: counts still add up
      serie(3, 1, 1, 10, 10, 0, 0, 4, 20),
      serie(4, 2, 1, 4, 1, 1, 2, 5, 5),
  };
  const std::vector<SerieLue> bruno = {serie(1, 1, 1, 5, 5, 0, 0, 1, 20)};
  const SeriesApprenant apprenants[] = {{"Alice", alice}, {"Bruno", bruno}};
  const auto g = synthese(apprenants);
  ASSERT_EQ(g.size(), 3u);

  const Groupe& a = g[0];
  EXPECT_EQ(a.apprenant, "Alice");
  EXPECT_EQ(a.exercice, 1);
  EXPECT_EQ(a.niveau, 1);
  EXPECT_EQ(a.series, 3u);
  EXPECT_EQ(a.seriesNotees, 2u);
  EXPECT_EQ(a.questions, 20);
  EXPECT_EQ(a.justes, 18);
  EXPECT_EQ(a.fausses, 3);
  EXPECT_EQ(a.abandons, 1);
  EXPECT_DOUBLE_EQ(*a.justesParReponses, 18.0 / 21);
  EXPECT_DOUBLE_EQ(*a.tauxAbandon, 1.0 / 20);
  // The grade is 20 × right / (right + wrong + given up), here 20 × 18 / 22 ≈ 16.36, not the mean
  // of 13.33 and 20.
  EXPECT_DOUBLE_EQ(*a.note, 20.0 * 18 / 22);
  EXPECT_DOUBLE_EQ(*a.meilleureNote, 20);
  // Each speed weighs as much as its series has questions: (77.94 + 2 + 40) / 20 = 5.997.
  EXPECT_DOUBLE_EQ(*a.rapidite, (8.66 * 9 + 2 * 1 + 4 * 10) / 20);
  EXPECT_FALSE(a.tendance());  // fewer than ten graded series

  EXPECT_EQ(g[1].exercice, 2);
  EXPECT_DOUBLE_EQ(*g[1].note, 20.0 * 1 / 4);
  EXPECT_EQ(g[2].apprenant, "Bruno");

  // The filter keeps what it names.
  Filtre f;
  f.exercice = 2;
  const auto filtre = synthese(apprenants, f);
  ASSERT_EQ(filtre.size(), 1u);
  EXPECT_EQ(filtre[0].series, 1u);
  // Reset first, or exercise 2 would still apply and leave nothing in this period.
  f = {};
  f.debut = DateHeure{2026, 3, 2}.cle();
  // The end is inclusive: the series of 3 March at exactly 10:00:00 is counted, with that of 2
  // March.
  f.fin = DateHeure{2026, 3, 3, 10}.cle();
  const auto periode = synthese(apprenants, f);
  ASSERT_EQ(periode.size(), 1u);
  EXPECT_EQ(periode[0].series, 2u);
}

// A series without a speed (timed across midnight) adds its counts but
// neither its questions nor a time to the mean speed.
TEST(Synthese, SeriesWithoutASpeedLeaveTheMeanSpeedToTheOthers) {
  const std::vector<SerieLue> s = {serie(1, 1, 1, 9, 8, 3, 1, std::nullopt, 13.33),
                                   serie(2, 1, 1, 10, 10, 0, 0, 4, 20)};
  const SeriesApprenant a[] = {{"x", s}};
  const auto g = synthese(a);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].questions, 19);
  // Counting the 9 untimed questions would give 40 / 19, about 2.1, instead of 4.
  EXPECT_DOUBLE_EQ(*g[0].rapidite, 4);
  const std::vector<SerieLue> aucune = {serie(1, 1, 1, 9, 8, 3, 1, std::nullopt, 13.33)};
  const SeriesApprenant b[] = {{"y", aucune}};
  EXPECT_FALSE(synthese(b)[0].rapidite);
}

TEST(Synthese, NothingToDivideGivesNoRate) {
  // One question with no answer and none given up: grade and accuracy have a zero divisor, but the
  // abandon rate is 0 / 1 and the speed a true 0.
  const std::vector<SerieLue> s = {serie(1, 6, 2, 1, 0, 0, 0, 0, std::nullopt)};
  const SeriesApprenant a[] = {{"x", s}};
  const auto g = synthese(a);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_FALSE(g[0].justesParReponses);
  EXPECT_FALSE(g[0].note);
  EXPECT_FALSE(g[0].meilleureNote);
  EXPECT_DOUBLE_EQ(*g[0].tauxAbandon, 0);
  EXPECT_DOUBLE_EQ(*g[0].rapidite, 0);
}

// The trend compares the last five graded series with the five before,
// in the order they were written, ungraded ones left out.
TEST(Synthese, TrendFromTenGradedSeries) {
  std::vector<SerieLue> s;
  const double notes[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 19};
  for (int i = 0; i < 10; ++i) {
    s.push_back(serie(1 + i, 3, 2, 10, 5, 5, 0, 1, notes[i]));
    if (i == 4) s.push_back(serie(1 + i, 3, 2, 10, 0, 0, 0, 1, std::nullopt));
  }
  // The sixth of these nine series is the ungraded one, so eight grades remain, too few for a
  // trend.
  std::vector<SerieLue> neuf(s.begin(), s.begin() + 9);
  SeriesApprenant a[] = {{"x", neuf}};
  EXPECT_FALSE(synthese(a)[0].tendance());
  a[0].series = s;
  auto g = synthese(a)[0];
  // The grades 2 to 10 average 6 and 12 to 20 average 16, hence a trend of 10.
  EXPECT_DOUBLE_EQ(*g.moyennePrecedente, 6);
  EXPECT_DOUBLE_EQ(*g.moyenneRecente, 16);
  EXPECT_DOUBLE_EQ(*g.tendance(), 10);
  s.push_back(serie(20, 3, 2, 10, 5, 5, 0, 1, notes[10]));
  // Assigned again because the earlier assignment does not cover the series just added. The window
  // then slides by one: 2 drops out and 12 moves to the older five.
  a[0].series = s;
  g = synthese(a)[0];
  EXPECT_DOUBLE_EQ(*g.moyennePrecedente, 8);
  EXPECT_DOUBLE_EQ(*g.moyenneRecente, (14 + 16 + 18 + 20 + 19) / 5.0);
}
