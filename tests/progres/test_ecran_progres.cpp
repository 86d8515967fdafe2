// The companion's window on small screens, each in a program of its own
// whose offscreen screen is that size (1366 × 768, the most common laptop
// screen, and 1024 × 768): the window opens within the screen's available
// area; every tab gets at least the room its widgets need; and on the
// confusions tab of a class, all 24 rows and 26 columns of the table are on
// screen with every heading and every count or share whole, beside the kinds
// of wrong answer and the weakest keys. A picture of each is kept in the
// build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DossierTemporaire.h"
#include "FenetreProgres.h"
#include "GrilleConfusions.h"
#include "ModeleConfusions.h"
#include "PratiqueSimulee.h"
#include "VueConfusions.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* variableEcran = "TONALITES_ECRAN";  // "1366x768" in the child program

QSize ecranDemande() {
  const QString e = qEnvironmentVariable(variableEcran);
  const auto parts = e.split('x');
  return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// Three learners' week of practice: results lines and journal, one folder each.
std::vector<fs::path> classe(const fs::path& racine) {
  std::vector<fs::path> fichiers;
  for (const auto& [nom, graine] : {std::pair{"Alice", 2u}, {"Bruno", 5u}, {"Chloé", 9u}}) {
    const fs::path dossier = racine / nom / "Solfegarium";
    EXPECT_TRUE(ecritDossier(dossier, pratique(7, 2, 20, {2026, 3, 9, 10, 0, 0, 0}, graine)));
    fichiers.push_back(dossier / "Résultats.txt");
  }
  return fichiers;
}

bool calculFini(VueConfusions& v) {
  QSignalSpy fin(&v, &VueConfusions::misAJour);
  while (v.calculEnCours())
    if (!fin.wait(10000)) return false;
  return true;
}

// Every cell and heading of the table on screen, its text within its rectangle.
void tableEntiere(const GrilleConfusions& g, const char* mode) {
  const QAbstractItemModel& m = *g.model();
  const QRect vue = g.viewport()->rect();
  QFont grasse = g.font();
  grasse.setBold(true);
  const QFontMetrics normale(g.font()), grasses(grasse);
  for (int l = 0; l < m.rowCount(); ++l)
    for (int c = 0; c < m.columnCount(); ++c) {
      const QRect r = g.visualRect(m.index(l, c));
      ASSERT_TRUE(vue.contains(r)) << mode << " cell " << l << "," << c << " off screen";
      const QString t = m.index(l, c).data().toString();
      const QFontMetrics& fm = l == c ? grasses : normale;
      EXPECT_LE(fm.horizontalAdvance(t) + 2, r.width()) << mode << " " << t.toStdString() << " at " << l << "," << c;
      EXPECT_LE(fm.height(), r.height()) << mode;
    }
  for (const auto& [entete, orientation] : {std::pair{g.horizontalHeader(), Qt::Horizontal}, {g.verticalHeader(), Qt::Vertical}}) {
    const QFontMetrics fm(entete->font());
    for (int s = 0; s < entete->count(); ++s) {
      const QString t = m.headerData(s, orientation).toString();
      const int debut = entete->sectionViewportPosition(s), taille = entete->sectionSize(s);
      EXPECT_GE(debut, 0) << t.toStdString();
      if (orientation == Qt::Horizontal) {
        EXPECT_LE(debut + taille, entete->width()) << t.toStdString();
        EXPECT_LE(fm.horizontalAdvance(t) + 2, taille) << t.toStdString();
      } else {
        EXPECT_LE(debut + taille, entete->height()) << t.toStdString();
        EXPECT_LE(fm.horizontalAdvance(t) + 2, entete->width()) << t.toStdString();
      }
    }
  }
}
}  // namespace

// Run by the test below, once per screen size.
TEST(Ecran, DansLeProgrammeEnfant) {
  const QSize ecran = ecranDemande();
  if (!ecran.isValid()) GTEST_SKIP() << "run by Ecran.TheWindowFitsTheCommonSmallScreens";
  const QRect disponible = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(disponible.size(), ecran);

  DossierTemporaire temporaire("ecran-progres");
  OptionsLecture options;
  options.anneeCourante = 2026;
  FenetreProgres f(options);
  f.show();
  f.ouvre(classe(temporaire.chemin));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_TRUE(calculFini(*f.vueConfusions()));
  QApplication::processEvents();

  EXPECT_TRUE(disponible.contains(f.frameGeometry())) << f.width() << "×" << f.height();
  EXPECT_LE(f.minimumSizeHint().width(), disponible.width());
  EXPECT_LE(f.minimumSizeHint().height(), disponible.height());
  // Every tab has the room its widgets ask for at least.
  for (int i = 0; i < f.onglets()->count(); ++i) {
    f.onglets()->setCurrentIndex(i);
    QApplication::processEvents();
    QWidget* page = f.onglets()->currentWidget();
    EXPECT_GE(page->width(), page->minimumSizeHint().width()) << f.onglets()->tabText(i).toStdString();
    EXPECT_GE(page->height(), page->minimumSizeHint().height()) << f.onglets()->tabText(i).toStdString();
    EXPECT_TRUE(f.rect().contains(QRect(page->mapTo(&f, QPoint(0, 0)), page->size())));
  }

  VueConfusions& v = *f.vueConfusions();
  f.onglets()->setCurrentWidget(&v);
  QApplication::processEvents();
  tableEntiere(*v.grille(), "counts");
  // The kinds of wrong answer and the weakest keys beside the table, on the same screen.
  for (QTableWidget* t : {v.tableParentes(), v.tableTons()}) {
    EXPECT_TRUE(t->isVisible());
    ASSERT_GT(t->rowCount(), 0);
    EXPECT_TRUE(t->viewport()->rect().contains(t->visualItemRect(t->item(0, 0)))) << t->accessibleName().toStdString();
  }
  if (ecran.width() >= 1366) {
    // The first three of the weakest keys, every column of them.
    const QTableWidget& tons = *v.tableTons();
    for (int c = 0; c < tons.columnCount(); ++c)
      EXPECT_TRUE(tons.viewport()->rect().contains(tons.visualItemRect(tons.item(2, c)))) << "column " << c;
  }
  const QString nom = QString("%1/ecran-%2x%3").arg(CAPTURES).arg(ecran.width()).arg(ecran.height());
  ASSERT_TRUE(f.grab().save(nom + "-confusions.png", "PNG"));
  v.enParts()->setChecked(true);
  QApplication::processEvents();
  tableEntiere(*v.grille(), "shares");
  ASSERT_TRUE(f.grab().save(nom + "-parts.png", "PNG"));
  std::printf("captures : %s-*.png\n", qPrintable(nom));
}

TEST(Ecran, TheWindowFitsTheCommonSmallScreens) {
  if (ecranDemande().isValid()) GTEST_SKIP();
  DossierTemporaire temporaire("ecran-config");
  const std::string soi = fs::read_symlink("/proc/self/exe").string();
  for (const QSize ecran : {QSize(1366, 768), QSize(1024, 768)}) {
    const fs::path config = temporaire.chemin / "ecran.json";
    std::ofstream(config) << "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"ecran\", \"x\": 0, \"y\": 0, "
                          << "\"width\": " << ecran.width() << ", \"height\": " << ecran.height()
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    const std::string commande = "QT_QPA_PLATFORM=offscreen:configfile=" + config.string() + " " + variableEcran + "=" +
                                 std::to_string(ecran.width()) + "x" + std::to_string(ecran.height()) + " '" + soi +
                                 "' --gtest_filter=Ecran.DansLeProgrammeEnfant 2>&1";
    FILE* p = popen(commande.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string sortie;
    char tampon[512];
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, p)) > 0;) sortie.append(tampon, n);
    const int statut = pclose(p);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << ecran.width() << "×" << ecran.height() << "\n" << sortie;
    EXPECT_NE(sortie.find("[  PASSED  ] 1 test"), std::string::npos) << sortie;
  }
}
