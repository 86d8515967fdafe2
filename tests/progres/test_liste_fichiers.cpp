// The window's list of open files, without any widget, on files in a
// temporary folder: opened once each whatever the path's spelling, colours
// kept and freed, removals undone last first to their places, labels typed by
// the user trimmed and kept in the settings, a change on disk read again.
#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <fstream>

#include "DossierTemporaire.h"
#include "ListeFichiers.h"

namespace fs = std::filesystem;

namespace {
class Liste : public ::testing::Test {
 protected:
  fs::path fichier(const std::string& apprenant) {
    const fs::path f = temporaire.chemin / apprenant / "Résultats.txt";
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << "R\xE9sultat des tests\r\n";  // the header, in Windows-1252
    return f;
  }
  std::vector<std::string> etiquettes(const ListeFichiers& l) {
    std::vector<std::string> e;
    for (const auto& f : l.fichiers()) e.push_back(f.etiquette);
    return e;
  }
  DossierTemporaire temporaire{"liste-fichiers"};
  OptionsLecture options;
};
}  // namespace

TEST_F(Liste, OpenedOnceEachWithAColourOfItsOwnKeptAndFreed) {
  ListeFichiers l(options, nullptr);
  const fs::path a = fichier("Alice"), b = fichier("Bruno"), c = fichier("Chloé");
  l.ouvre({a, b, a.parent_path() / "." / "Résultats.txt"});
  EXPECT_EQ(etiquettes(l), (std::vector<std::string>{"Alice", "Bruno"}));
  l.ouvre({c});
  ASSERT_EQ(l.fichiers().size(), 3u);
  EXPECT_EQ(l.fichiers()[2].couleur, 2u);
  ASSERT_TRUE(l.retire(0));
  l.ouvre({fichier("David")});  // the colour freed goes to the next file opened
  EXPECT_EQ(l.fichiers().back().couleur, 0u);
  EXPECT_EQ(l.fichiers()[1].couleur, 2u) << "Chloé keeps hers";
}

TEST_F(Liste, RemovalsComeBackLastFirstToTheirPlaces) {
  ListeFichiers l(options, nullptr);
  l.ouvre({fichier("Alice"), fichier("Bruno"), fichier("Chloé"), fichier("David")});
  EXPECT_FALSE(l.retire(4)) << "no such row";
  EXPECT_EQ(l.retire(1), "Bruno");
  EXPECT_EQ(l.retire(2), "David");
  EXPECT_EQ(l.retire(0), "Alice");
  EXPECT_EQ(etiquettes(l), (std::vector<std::string>{"Chloé"}));
  struct Attendu {
    std::size_t position;
    const char* nom;
    std::vector<std::string> apres;
  };
  for (const Attendu& a : {Attendu{0, "Alice", {"Alice", "Chloé"}},
                           Attendu{2, "David", {"Alice", "Chloé", "David"}},
                           Attendu{1, "Bruno", {"Alice", "Bruno", "Chloé", "David"}}}) {
    const auto remis = l.annuleRetrait();
    ASSERT_TRUE(remis);
    EXPECT_EQ(remis->first, a.position);
    EXPECT_EQ(remis->second, a.nom);
    EXPECT_EQ(etiquettes(l), a.apres);
  }
  EXPECT_FALSE(l.retraitsEnAttente());
  EXPECT_FALSE(l.annuleRetrait());
  // A file taken out while the list shrank further comes back at the end at most.
  l.retire(3);
  l.retire(0);
  l.retire(0);
  l.retire(0);
  ASSERT_TRUE(l.annuleRetrait());
  ASSERT_TRUE(l.annuleRetrait());
  ASSERT_TRUE(l.annuleRetrait());
  const auto dernier = l.annuleRetrait();
  ASSERT_TRUE(dernier);
  EXPECT_EQ(dernier->second, "David");
  EXPECT_EQ(dernier->first, 3u);
}

TEST_F(Liste, LabelsTypedAreTrimmedAndKeptForTheNextRun) {
  const fs::path conf = temporaire.chemin / "progres.conf";
  const fs::path a = fichier("Alice");
  {
    QSettings reglages(QString::fromStdString(conf.string()), QSettings::IniFormat);
    ListeFichiers l(options, &reglages);
    l.ouvre({a});
    for (const auto& [tape, accepte, etiquette] : {std::tuple{"   ", false, "Alice"}, {"Alice", false, "Alice"},
                                                   {"  Alice Martin ", true, "Alice Martin"}}) {
      EXPECT_EQ(l.renomme(0, tape), accepte) << '"' << tape << '"';
      EXPECT_EQ(l.fichiers()[0].etiquette, etiquette);
    }
    EXPECT_FALSE(l.renomme(1, "Bruno")) << "no such row";
  }
  QSettings reglages(QString::fromStdString(conf.string()), QSettings::IniFormat);
  ListeFichiers l(options, &reglages);
  l.ouvre({a, fichier("Bruno")});
  EXPECT_EQ(etiquettes(l), (std::vector<std::string>{"Alice Martin", "Bruno"}));
}

TEST_F(Liste, AChangeOnDiskIsReadAgain) {
  ListeFichiers l(options, nullptr);
  const fs::path a = fichier("Alice");
  l.ouvre({a});
  EXPECT_FALSE(l.verifie());
  std::ofstream(a, std::ios::binary | std::ios::app) << "pas une ligne de résultat\r\n";
  EXPECT_TRUE(l.verifie());
  EXPECT_EQ(l.fichiers()[0].lu.ignorees.size(), 1u);
  EXPECT_FALSE(l.verifie());
  fs::remove(a);
  EXPECT_TRUE(l.verifie());
  EXPECT_TRUE(l.fichiers()[0].lu.erreur);
}
