/*
 * Checks the text texteDateHeure builds from a local time and a pair of strftime-style patterns,
 * including the midnight case where the time part is dropped.
 */
#include <gtest/gtest.h>

#include "DateRegionale.h"

namespace {
FormatsRegionaux regionaux(const char* date, const char* heure, const char* matin = "AM", const char* apres = "PM") {
  FormatsRegionaux f;
  f.formatDate = date;
  f.formatHeure = heure;
  f.matin = matin;
  f.apresMidi = apres;
  return f;
}
}  // namespace

TEST(DateRegionale, ShortDateAndTimeWithSeconds) {
  struct Cas {
    FormatsRegionaux f;
    HeureLocale h;
    const char* texte;
  };
  // The first row ends in 999 and still gives second 07: the last field is cut off, not rounded.
  // With a twelve-hour pattern hour 0 reads 12 AM and hour 12 reads 12 PM, while %k, %e and %l pad
  // with a space, hence the two spaces before 9.05.07.
  const Cas cas[] = {
      {regionaux("%d/%m/%Y", "%T"), {2026, 3, 4, 9, 5, 7, 999}, "04/03/2026 09:05:07"},
      {regionaux("%m/%d/%y", "%H:%M:%S"), {2026, 3, 4, 21, 5, 7, 0}, "03/04/26 21:05:07"},
      {regionaux("%Y-%m-%d", "%k.%M.%S"), {2026, 11, 24, 9, 5, 7, 0}, "2026-11-24  9.05.07"},
      {regionaux("%e.%-m.%Y", "%R:%S"), {2026, 3, 4, 9, 5, 7, 0}, " 4.3.2026 09:05:07"},
      {regionaux("%D", "%r"), {2026, 3, 4, 0, 0, 1, 0}, "03/04/26 12:00:01 AM"},
      {regionaux("%d.%m.%Y", "%r"), {2026, 3, 4, 12, 30, 0, 0}, "04.03.2026 12:30:00 PM"},
      {regionaux("%Y年%m月%d日", "%p %I:%M:%S", "午前", "午後"), {2026, 3, 4, 15, 4, 5, 0}, "2026年03月04日 午後 03:04:05"},
      {regionaux("%d/%m/%Y", "%l:%M:%S %P"), {2026, 3, 4, 23, 59, 59, 0}, "04/03/2026 11:59:59 pm"},
  };
  for (const auto& c : cas) EXPECT_EQ(texteDateHeure(c.h, c.f), c.texte) << c.f.formatDate << " " << c.f.formatHeure;
}

TEST(DateRegionale, MidnightSharpGivesTheDateAlone) {
  // The hour, minute and second decide: 999 in the last field is still midnight, one second later
  // the time is back.
  const auto f = regionaux("%d/%m/%Y", "%H:%M:%S");
  EXPECT_EQ(texteDateHeure({2026, 3, 4, 0, 0, 0, 0}, f), "04/03/2026");
  EXPECT_EQ(texteDateHeure({2026, 3, 4, 0, 0, 0, 999}, f), "04/03/2026");
  EXPECT_EQ(texteDateHeure({2026, 3, 4, 0, 0, 1, 0}, f), "04/03/2026 00:00:01");
  EXPECT_EQ(texteDateHeure({2026, 3, 4, 12, 0, 0, 0}, f), "04/03/2026 12:00:00");
}
