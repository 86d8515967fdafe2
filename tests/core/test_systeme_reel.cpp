/*
 * Runs the real system layer against the machine's own locales, time zone and clocks. The fixture
 * compiles three locales once for the suite, points LOCPATH at them, and each test then picks one
 * through LC_ALL before calling formatsDuLocale. Environment and process locale are global state,
 * so tests put them back afterwards. The last test needs no locale and compares local time with
 * UTC under a fixed zone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "SystemeReel.h"
#include "TexteNombre.h"

namespace fs = std::filesystem;

namespace {

// A fresh machine has only the C locales: the test compiles the few it needs
// into a folder of its own, which LOCPATH names.
class LocalesCompiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char modele[] = "/tmp/locales-XXXXXX";
    if (mkdtemp(modele) == nullptr) return;
    dossier_ = modele;
    for (const char* l : {"fr_FR UTF-8 fr_FR.UTF-8", "en_US UTF-8 en_US.UTF-8", "ja_JP EUC-JP ja_JP.EUC-JP"}) {
      std::string source, jeu, nom;
      // Splits each entry at its blanks into the locale source, the character set and the name of
      // the output folder.
      std::istringstream(l) >> source >> jeu >> nom;
      const std::string commande =
          "localedef -i " + source + " -f " + jeu + " " + (dossier_ / nom).string() + " >/dev/null 2>&1";
      if (std::system(commande.c_str()) != 0) prets_ = false;
    }
    setenv("LOCPATH", dossier_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("LOCPATH");
    if (!dossier_.empty()) fs::remove_all(dossier_);
  }
  void SetUp() override {
    // One failed localedef run is enough to skip the fixture's tests, since prets_ is shared by
    // the suite.
    if (!prets_) GTEST_SKIP() << "localedef or the locale sources (package locales) are missing";
  }
  void TearDown() override {
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
  }
  static inline fs::path dossier_;
  static inline bool prets_ = true;
};

}  // namespace

TEST_F(LocalesCompiles, FrenchFormatsFromTheEnvironmentWhateverTheProcessLocale) {
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  std::setlocale(LC_ALL, "C");
  const auto f = formatsDuLocale();
  EXPECT_EQ(f.separateurDecimal, ",");
  EXPECT_EQ(f.formatDate, "%d/%m/%Y");
  EXPECT_EQ(f.formatHeure, "%T");
  EXPECT_EQ(texteNombre(40.0 / 3, 5, f.separateurDecimal), "13,33");

  // The toolkit sets the process locale; the environment alone counts.
  ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
  // Environment and process locale now disagree the other way round: a full stop here proves that
  // the French process locale is ignored.
  setenv("LC_ALL", "C", 1);
  const auto c = formatsDuLocale();
  EXPECT_EQ(c.separateurDecimal, ".");
  EXPECT_EQ(c.formatDate, "%m/%d/%y");
  EXPECT_EQ(texteNombre(17.5, 5, c.separateurDecimal), "17.5");
}

TEST_F(LocalesCompiles, TwelveHourClockAndForeignCharsetComeAsUtf8) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  const auto us = formatsDuLocale();
  EXPECT_EQ(us.formatDate, "%m/%d/%Y");
  EXPECT_EQ(us.formatHeure, "%r");
  EXPECT_EQ(us.formatHeureAmPm, "%I:%M:%S %p");
  EXPECT_EQ(us.matin, "AM");
  EXPECT_EQ(us.apresMidi, "PM");

  setenv("LC_ALL", "ja_JP.EUC-JP", 1);
  const auto jp = formatsDuLocale();
  EXPECT_EQ(jp.formatDate, "%Y年%m月%d日");
  EXPECT_EQ(jp.matin, "午前");
  EXPECT_EQ(jp.apresMidi, "午後");
}

TEST(SystemeReel, LocalTimeFollowsTheTimeZoneUtcDoesNot) {
  const char* ancien = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string sauve = ancien != nullptr ? ancien : "";
  setenv("TZ", "XXX-2", 1);  // two hours east of UTC, no daylight saving
  tzset();
  SystemeReel s;
  const auto h = s.heureLocale();
  const auto utc = s.msUtcDuJour();
  if (ancien != nullptr) setenv("TZ", sauve.c_str(), 1); else unsetenv("TZ");
  tzset();
  const std::int64_t local = ((h.heure * 60LL + h.minute) * 60 + h.seconde) * 1000 + h.milli;
  // Brings the difference into one day when local time has passed midnight and UTC has not: 01:00
  // against 23:00 gives -79,200,000 ms, then 7,200,000. The tolerance below covers the two clocks
  // being read one after the other.
  const std::int64_t ecart = ((local - utc) % 86'400'000 + 86'400'000) % 86'400'000;
  EXPECT_NEAR(static_cast<double>(ecart), 7'200'000.0, 1000.0);
  EXPECT_GE(h.milli, 0);
  EXPECT_LE(h.milli, 999);

  const auto a = s.monotone();
  s.dormir(2);
  EXPECT_GE(s.monotone() - a, std::chrono::milliseconds(2));
}
