/*
 * Checks how a date text of unknown regional format is read. The text is first cut into its parts,
 * then the parts are interpreted under a given order of day, month and year, with the current year
 * settling two-digit years. The tables put the result of both steps in one string, so a refusal to
 * cut and a value out of range stay distinct. Further tests cover the order deduced from a format
 * string and the numeric key that sorts dates.
 */
#include <gtest/gtest.h>

#include "DateLue.h"

namespace {
constexpr auto jma = OrdreDate::jourMoisAnnee;
constexpr auto mja = OrdreDate::moisJourAnnee;
constexpr auto amj = OrdreDate::anneeMoisJour;

// Gives "coupe" when the text cannot be cut, "invalide" when the parts do not fit the order,
// otherwise the ISO form. A trailing " ?" marks an hour whose morning or afternoon is unknown.
std::string lu(std::string_view texte, OrdreDate ordre, int anneeCourante = 2026) {
  const auto m = decoupeDate(texte);
  if (!m) return "coupe";
  const auto d = lisDate(*m, ordre, anneeCourante);
  if (!d) return "invalide";
  return d->iso() + (d->heureIncertaine ? " ?" : "");
}
}  // namespace

TEST(DateLue, ShortFormatsOfManyRegions) {
  struct Cas {
    const char* texte;
    OrdreDate ordre;
    const char* attendu;
  };
  // Question marks stand where characters were lost. After a number they pass for a unit, as in
  // "10?05?09?"; standing apart from the digits they are a lost marker, so 03:04:05 stays
  // uncertain but 15:04:05 does not. With a legible marker, 12 AM becomes 00 and 12 PM stays 12.
  const Cas cas[] = {
      {"14/03/2026 10:05:09", jma, "2026-03-14T10:05:09"},       // dd/MM/yyyy
      {"4.3.26 9:05:07", jma, "2026-03-04T09:05:07"},            // d.M.yy
      {" 4.3.2026  9.05.07", jma, "2026-03-04T09:05:07"},        // blank padding
      {"2026-11-24 21:05:07", amj, "2026-11-24T21:05:07"},       // yyyy-MM-dd
      {"3/14/2026 3:04:05 PM", mja, "2026-03-14T15:04:05"},      // M/d/yyyy h:mm:ss AM
      {"3/14/2026 12:04:05 AM", mja, "2026-03-14T00:04:05"},
      {"3/14/2026 12:04:05 PM", mja, "2026-03-14T12:04:05"},
      {"03/14/26 11:59:59 pm", mja, "2026-03-14T23:59:59"},
      {"14/03/2026 9:05:07 a. m.", jma, "2026-03-14T09:05:07"},  // Spanish marker
      {"14.03.2026 nachm. 3:05:07", jma, "2026-03-14T15:05:07"},  // marker before the time
      {"14/03/2026", jma, "2026-03-14T00:00:00"},                // the date alone: midnight sharp
      {"2026?12?15? 10?05?09?", amj, "2026-12-15T10:05:09"},     // Japanese, 24-hour
      {"2026?12?15? ??03?04?05?", amj, "2026-12-15T03:04:05 ?"},  // Japanese, marker lost
      {"2026? 12? 15? ?? 11? 04? 05?", amj, "2026-12-15T11:04:05 ?"},  // Korean
      {"15/12/2026 03:04:05 ??", jma, "2026-12-15T03:04:05 ?"},  // Greek
      {"15/12/2026 15:04:05 ??", jma, "2026-12-15T15:04:05"},    // past noon needs no marker
      {"15/12/2026 03:04:05 ?", jma, "2026-12-15T03:04:05 ?"},   // a one-letter marker
      {"15/12/2026 ? 03:04:05", jma, "2026-12-15T03:04:05 ?"},
      {"2026? 12? 15? 10? 05? 09?", amj, "2026-12-15T10:05:09"},  // Korean, 24-hour: units, no marker
      {"2026?12?15? 03?04?05?", amj, "2026-12-15T03:04:05"},     // Japanese, 24-hour, morning
      {"29/02/2024 10:00:00", jma, "2024-02-29T10:00:00"},
      {"1/2/98 10:00:00", jma, "1998-02-01T10:00:00"},           // two-digit years: window ends 2046
      {"1/2/46 10:00:00", jma, "2046-02-01T10:00:00"},
      {"1/2/47 10:00:00", jma, "1947-02-01T10:00:00"},
      // out of range under the order
      {"29/02/2026 10:00:00", jma, "invalide"},
      {"14/03/2026 10:05:09", mja, "invalide"},
      {"14/03/2026 10:05:09", amj, "invalide"},
      {"2026-11-24 21:05:07", jma, "invalide"},
      {"3/14/2026 13:04:05 PM", mja, "invalide"},
      {"3/14/2026 0:04:05 AM", mja, "invalide"},
      {"14/03/2026 24:00:00", jma, "invalide"},
      {"14/03/2026 10:60:00", jma, "invalide"},
      {"14/03/202 10:00:00", jma, "invalide"},  // three-digit year
      // no room for a date
      {"", jma, "coupe"},
      {"14/03", jma, "coupe"},
      {"14/03/2026 10", jma, "coupe"},
      {"14/03/2026 10:05:09:01:02", jma, "coupe"},
      {"14/03/20261 10:05:09", jma, "coupe"},
  };
  for (const auto& c : cas) EXPECT_EQ(lu(c.texte, c.ordre), c.attendu) << c.texte;
}

// The window is the hundred years ending twenty years after the current one. For 2110 it runs from
// 2031 to 2130, so 26 gives 2126; for 2090 it runs from 2011 to 2110, so 26 gives 2026.
TEST(DateLue, TwoDigitYearsFollowToday) {
  EXPECT_EQ(lu("1/2/26", jma, 2026), "2026-02-01T00:00:00");
  EXPECT_EQ(lu("1/2/26", jma, 2090), "2026-02-01T00:00:00");
  EXPECT_EQ(lu("1/2/26", jma, 2110), "2126-02-01T00:00:00");
  EXPECT_EQ(lu("1/2/99", jma, 1990), "1999-02-01T00:00:00");
}

TEST(DateLue, OrderOfARegionalDateFormat) {
  struct Cas {
    const char* format;
    std::optional<OrdreDate> ordre;
  };
  // %D and %F are the shorthands for %m/%d/%y and %Y-%m-%d, and a flag as in %-m must not hide the
  // letter. Without all three of day, month and year there is no order.
  const Cas cas[] = {
      {"%d/%m/%Y", jma}, {"%e.%-m.%y", jma},  {"%m/%d/%y", mja}, {"%D", mja},
      {"%Y-%m-%d", amj}, {"%F", amj},         {"%Y年%m月%d日", amj}, {"%y. %m. %d.", amj},
      {"", std::nullopt}, {"%x", std::nullopt}, {"%d/%m", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(ordreDuFormat(c.format), c.ordre) << c.format;
}

// The key counts seconds from the start of 1970, so differences are durations. From 28 February to
// 1 March is one day in 2026 but two in 2000.
TEST(DateLue, KeyOrdersAndSpacesDates) {
  const DateHeure a{1970, 1, 1, 0, 0, 1};
  const DateHeure b{2026, 3, 1, 0, 0, 0};
  const DateHeure c{2026, 2, 28, 23, 59, 59};
  EXPECT_EQ(a.cle(), 1);
  EXPECT_EQ(b.cle() - c.cle(), 1);
  EXPECT_EQ(DateHeure({2000, 3, 1}).cle() - DateHeure({2000, 2, 28}).cle(), 2 * 86400);  // 2000 is a leap year
}
