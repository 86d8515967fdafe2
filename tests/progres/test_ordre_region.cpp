#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "OrdreRegion.h"

namespace {
constexpr auto jma = OrdreDate::jourMoisAnnee;
constexpr auto mja = OrdreDate::moisJourAnnee;
constexpr auto amj = OrdreDate::anneeMoisJour;
}  // namespace

TEST(OrdreRegion, OrderOfAQtDateFormat) {
  struct Cas {
    const char* format;
    std::optional<OrdreDate> ordre;
  };
  const Cas cas[] = {
      {"dd/MM/yyyy", jma}, {"d.M.yy", jma},     {"dd-MM-y", jma},        {"M/d/yy", mja},
      {"y-MM-dd", amj},    {"y/MM/dd", amj},    {"'d' yy M d", amj},  // quoted text is literal
      {"dd/MM", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(ordreDuFormatQt(c.format), c.ordre) << c.format;
}

// Qt's own locale data: no C-library locale is compiled on the test machine.
TEST(OrdreRegion, RegionsKnownWithoutCompiledLocales) {
  struct Cas {
    const char* nom;
    std::optional<OrdreDate> ordre;
  };
  const Cas cas[] = {{"fr_FR", jma}, {"de_DE", jma}, {"nl_NL", jma}, {"en_GB", jma}, {"en_US", mja},
                     {"ja_JP", amj}, {"ko_KR", amj}, {"sv_SE", amj}, {"C", std::nullopt}};
  for (const auto& c : cas) EXPECT_EQ(ordreDeLaRegion(QLocale(c.nom)), c.ordre) << c.nom;
}

// The region the environment names, read in a child process that has never
// asked Qt for its locale (Qt reads the environment once).
TEST(OrdreRegion, RegionNamedOnlyInTheEnvironment) {
  struct Cas {
    const char *lcAll, *lcTime, *lang;
    int attendu;  // 1 + the order's index in ordresDate, 0 for none
  };
  const Cas cas[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", 1},     {nullptr, nullptr, "en_US.UTF-8", 2},
      {nullptr, nullptr, "ja_JP.UTF-8", 3},     {nullptr, "de_DE.UTF-8", "en_US.UTF-8", 1},
      {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", 2}, {nullptr, nullptr, "C", 0},
  };
  for (const auto& c : cas) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const auto pose = [](const char* nom, const char* v) { v ? setenv(nom, v, 1) : unsetenv(nom); };
      pose("LC_ALL", c.lcAll);
      pose("LC_TIME", c.lcTime);
      pose("LANG", c.lang);
      const auto o = ordreDeLaRegion();
      _exit(o ? 1 + static_cast<int>(*o) : 0);
    }
    int statut = 0;
    ASSERT_EQ(waitpid(pid, &statut, 0), pid);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), c.attendu) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcTime ? c.lcTime : "-")
                                              << " " << c.lang;
  }
}
