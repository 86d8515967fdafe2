// The window under the offscreen platform (the test programs' application
// object), on real files in a temporary folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ExportCsv.h"
#include "FenetreProgres.h"
#include "Graphiques.h"
#include "Sauveresul.h"
#include "SystemeVirtuel.h"

namespace fs = std::filesystem;

namespace {

std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

EtatSerie serie(int exercice, int justes, int fausses, bool notee = true) {
  EtatSerie e;
  e.exercice = exercice;
  e.niveau = 1;
  e.questions = justes + fausses;
  e.justes = justes;
  e.fausses = fausses;
  e.reflexion = 3.5 * e.questions;
  e.moyenne = notee ? 20.0 * justes / (justes + fausses) : EtatSerie::pasDeNote;
  return e;
}

// How many pixels of the image are close to the colour.
int pixelsDe(const QImage& image, const QColor& c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 30) ++n;
    }
  return n;
}

class Fenetre : public ::testing::Test {
 protected:
  void SetUp() override {
    char modele[] = "/tmp/progres-fenetre-XXXXXX";
    racine = mkdtemp(modele);
    dossier = racine / "Alice" / "Solfegarium";
    fichier = dossier / "Résultats.txt";
    fs::create_directories(dossier.parent_path());
    options.anneeCourante = 2026;
  }
  void TearDown() override { fs::remove_all(racine); }

  // Appends a series with the trainer's own results code, day `jour` of March.
  void ajoute(const EtatSerie& e, int jour, int heure = 10, const fs::path& ou = {}) {
    SystemeVirtuel s({2026, 3, jour, heure, 0, 0, 0});
    s.regionaux.formatDate = "%d/%m/%Y";
    s.regionaux.separateurDecimal = ",";
    ASSERT_FALSE(Sauveresul(e, s, ou.empty() ? dossier : ou));
  }

  fs::path racine, dossier, fichier;
  OptionsLecture options;
};

}  // namespace

TEST_F(Fenetre, FileOpenedFillsChartsTableAndSummary) {
  for (int jour = 1; jour <= 12; ++jour) ajoute(serie(1 + jour % 2, 5 + jour % 4, 3, jour != 6), jour);
  FenetreProgres f(options);
  f.resize(1000, 760);
  f.show();
  f.ouvre({fichier});
  f.onglets()->setCurrentWidget(f.vueNotes());

  ASSERT_EQ(f.fichiers().size(), 1u);
  EXPECT_EQ(f.fichiers()[0].etiquette, "Alice");
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 12);
  EXPECT_EQ(f.pointsNotes(), 11u);  // the ungraded series is a gap, not a point
  EXPECT_EQ(f.pointsRapidite(), 12u);
  EXPECT_EQ(f.tableSynthese()->rowCount(), 2);  // two exercises, one level
  EXPECT_EQ(f.tableFichiers()->item(0, 0)->text(), "Alice");
  EXPECT_EQ(f.tableFichiers()->item(0, 3)->text(), "jour/mois/année (supposé)");

  // The table sorts by any column; the ungraded series shows as such.
  f.tableSeries()->sortByColumn(9, Qt::AscendingOrder);
  EXPECT_EQ(f.tableSeries()->model()->index(0, 9).data().toString(), "Pas de notation");

  // Points are really drawn, in the colour of their group.
  QApplication::processEvents();
  const QImage image = f.vueNotes()->grab().toImage();
  EXPECT_GT(pixelsDe(image, couleurGroupe(0)), 50);
  EXPECT_GT(pixelsDe(image, couleurGroupe(1)), 50);
  FenetreProgres vide(options);
  vide.resize(1000, 760);
  vide.show();
  vide.onglets()->setCurrentWidget(vide.vueNotes());
  EXPECT_LT(pixelsDe(vide.vueNotes()->grab().toImage(), couleurGroupe(0)), 5);
}

TEST_F(Fenetre, SeriesAppendedByTheTrainerShowWithinASecond) {
  ajoute(serie(1, 5, 5), 1);
  FenetreProgres f(options);
  f.show();
  f.ouvre({fichier});
  ASSERT_EQ(f.pointsNotes(), 1u);
  QSignalSpy maj(&f, &FenetreProgres::affichageMisAJour);
  ajoute(serie(1, 9, 1), 2);  // the file is replaced by a rename
  EXPECT_TRUE(maj.wait(1000));
  EXPECT_EQ(f.pointsNotes(), 2u);
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 2);
  // And again: the new file is watched too.
  maj.clear();
  ajoute(serie(1, 9, 1), 3);
  EXPECT_TRUE(maj.wait(1000));
  EXPECT_EQ(f.pointsNotes(), 3u);
}

TEST_F(Fenetre, SeveralFilesLabelsFiltersAndDateOrder) {
  ajoute(serie(1, 5, 5), 1);
  ajoute(serie(2, 8, 2), 2);
  const fs::path bruno = racine / "bruno.txt";
  {
    std::ofstream o(bruno, std::ios::binary);
    o << "03/04/2026 10:00:00 Reconnaissance auditive de tonalit\xE9s , Accords arp\xE9g\xE9s, jusqu'\xE0 3 "
         "alt\xE9rations, Questions: 2, Justes: 2, Fausses: 0, Abandons: 0, Rapidit\xE9: 2 sec., Note: 20\r\n"
         "pas une s\xE9rie\r\n";
  }
  FenetreProgres f(options);
  f.show();
  f.ouvre({fichier, bruno, fichier});  // the same file once only
  ASSERT_EQ(f.fichiers().size(), 2u);
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 3);
  EXPECT_EQ(f.tableSynthese()->rowCount(), 3);

  // The label is edited in the file list and used everywhere.
  f.tableFichiers()->item(1, 0)->setText("Bruno B.");
  QApplication::processEvents();
  EXPECT_EQ(f.fichiers()[1].etiquette, "Bruno B.");
  bool trouve = false;
  for (int r = 0; r < f.tableSynthese()->rowCount(); ++r) trouve |= f.tableSynthese()->item(r, 0)->text() == "Bruno B.";
  EXPECT_TRUE(trouve);

  // Filters by exercise and by date.
  f.choixExercice()->setCurrentIndex(2);  // Accords plaqués
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 1);
  EXPECT_EQ(f.tableSynthese()->rowCount(), 1);
  f.choixExercice()->setCurrentIndex(0);
  auto* depuis = f.findChild<QCheckBox*>();
  ASSERT_NE(depuis, nullptr);
  f.findChildren<QDateEdit*>()[0]->setDate(QDate(2026, 3, 2));
  depuis->setChecked(true);
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 2);  // 2 March (Alice) and 3 April (Bruno)
  depuis->setChecked(false);

  // Bruno's one date reads either way: the user's choice is taken.
  f.tableFichiers()->selectRow(1);
  EXPECT_EQ(f.choixOrdre()->currentIndex(), 0);
  EXPECT_EQ(f.choixOrdre()->itemText(0), "Automatique (jour/mois/année)");
  f.choixOrdre()->setCurrentIndex(2);
  emit f.choixOrdre()->activated(2);
  EXPECT_EQ(f.fichiers()[1].lu.ordre, OrdreDate::moisJourAnnee);
  EXPECT_EQ(f.fichiers()[1].lu.series[0].quand.mois, 3);
  EXPECT_EQ(f.tableFichiers()->item(1, 3)->text(), "mois/jour/année (choisi)");

  // The skipped line is listed with its number.
  std::unique_ptr<QWidget> liste(f.montreIgnorees());
  auto* table = liste->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 0)->text(), "2");
  EXPECT_EQ(table->item(0, 2)->text(), "pas une série");
}

TEST_F(Fenetre, FilesThatCannotBeReadShowAMessage) {
  fs::create_directories(dossier);
  const fs::path vide = racine / "vide.txt";
  std::ofstream(vide).close();
  FenetreProgres f(options);
  f.show();
  f.ouvre({racine / "absent.txt", dossier, vide});
  const QString texte = f.message()->text();
  EXPECT_TRUE(texte.contains("n'existe pas")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("est un dossier")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("aucune série")) << texte.toStdString();
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 0);

  // The missing file appears once the trainer writes it, its folder too.
  for (const fs::path& d : {dossier, racine / "Chloé" / "Solfegarium"}) {
    fs::create_directories(d.parent_path());
    FenetreProgres attend(options);
    attend.ouvre({d / "Résultats.txt"});
    EXPECT_TRUE(attend.message()->text().contains("n'existe pas"));
    QSignalSpy maj(&attend, &FenetreProgres::affichageMisAJour);
    ajoute(serie(1, 5, 5), 1, 10, d);
    EXPECT_TRUE(maj.wait(1000)) << d;
    EXPECT_EQ(attend.tableSeries()->model()->rowCount(), 1) << d;
    EXPECT_TRUE(attend.message()->text().isEmpty()) << attend.message()->text().toStdString();
  }
}

TEST_F(Fenetre, ExportsCsvPngAndSvg) {
  for (int jour = 1; jour <= 3; ++jour) ajoute(serie(1, 5 + jour, 3), jour);
  FenetreProgres f(options);
  f.resize(900, 700);
  f.show();
  f.ouvre({fichier});
  const fs::path csv = racine / "e.csv", png = racine / "e.png", svg = racine / "e.svg";
  ASSERT_TRUE(f.exporteCsv(QString::fromStdString(csv.string())));
  const SeriesApprenant a[] = {{"Alice", f.fichiers()[0].lu.series}};
  EXPECT_EQ(lit(csv), exportCsv(a));
  ASSERT_TRUE(f.exportePng(QString::fromStdString(png.string())));
  const QImage image(QString::fromStdString(png.string()));
  EXPECT_EQ(image.size(), f.vueNotes()->size() * f.vueNotes()->devicePixelRatio());  // device pixels
  EXPECT_GT(pixelsDe(image, couleurGroupe(0)), 20);
  ASSERT_TRUE(f.exporteSvg(QString::fromStdString(svg.string())));
  const std::string texte = lit(svg);
  EXPECT_NE(texte.find("<svg"), std::string::npos);
  EXPECT_NE(texte.find("Note sur 20"), std::string::npos);
  QApplication::processEvents();
  if (const char* capture = std::getenv("PROGRES_CAPTURE")) f.grab().save(capture);
  EXPECT_FALSE(f.exporteCsv(QString::fromStdString((racine / "non" / "e.csv").string())));
}

TEST_F(Fenetre, DroppedFilesAreOpened) {
  ajoute(serie(1, 5, 5), 1);
  FenetreProgres f(options);
  f.show();
  QMimeData donnees;
  donnees.setUrls({QUrl::fromLocalFile(QString::fromStdString(fichier.string()))});
  QDragEnterEvent entree(QPoint(10, 10), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f, &entree);
  EXPECT_TRUE(entree.isAccepted());
  QDropEvent depot(QPointF(10, 10), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f, &depot);
  EXPECT_EQ(f.fichiers().size(), 1u);
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 1);
}

TEST_F(Fenetre, EveryControlIsNamedAndReachedByKeyboard) {
  FenetreProgres f(options);
  f.show();
  for (QWidget* w : f.findChildren<QWidget*>()) {
    const bool controle = qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
                          qobject_cast<QAbstractItemView*>(w) || qobject_cast<QChartView*>(w) ||
                          qobject_cast<QAbstractButton*>(w);
    if (!controle || w->parentWidget() == nullptr || qobject_cast<QAbstractItemView*>(w->parentWidget())) continue;
    if (w->inherits("QTableCornerButton") || w->objectName().startsWith("qt_")) continue;  // the toolkit's own
    const auto* bouton = qobject_cast<QAbstractButton*>(w);
    EXPECT_TRUE(!w->accessibleName().isEmpty() || (bouton && !bouton->text().isEmpty()))
        << w->metaObject()->className() << " " << w->objectName().toStdString();
    EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->metaObject()->className();
  }
  // What a screen reader is told, through the toolkit's accessibility layer:
  // the charts name the table as their alternative.
  for (QWidget* w : std::initializer_list<QWidget*>{f.vueNotes(), f.vueRapidite(), f.tableSeries(), f.tableSynthese()}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
  }
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(f.vueNotes())->text(QAccessible::Description).contains("Séries"));
  // Labels lead to their controls.
  int compagnons = 0;
  for (QLabel* l : f.findChildren<QLabel*>())
    if (l->buddy() != nullptr) ++compagnons;
  EXPECT_EQ(compagnons, 3);
}

// The reader's rules as the window shows them: a negative speed is an empty
// cell and no point, implausible and hostile lines are listed with their
// reason and their text escaped, a 20 MB line is one row.
TEST_F(Fenetre, SkippedLinesListedEscapedAndANegativeSpeedLeftEmpty) {
  const std::string corps =
      " Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: 9, Justes: 8, "
      "Fausses: 3, Abandons: 1, Rapidité: ";
  fs::create_directories(dossier);
  std::ofstream(fichier, std::ios::binary) << "14/03/2026 10:05:09" + corps + "-4,5 sec., Note: 13,33\n" +
                                                  "\x1B]0;titre\x07\n" + std::string(20 << 20, 'y') + "\n" +
                                                  "14/03/9999 10:05:09" + corps + "8 sec., Note: 13,33\n" +
                                                  "15/03/2026 10:05:09" + corps + "8 sec., Note: 13,33\n";
  FenetreProgres f(options);
  f.show();
  f.ouvre({fichier});
  ASSERT_EQ(f.tableSeries()->model()->rowCount(), 2);
  f.tableSeries()->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(f.tableSeries()->model()->index(0, 8).data().toString(), "");
  EXPECT_NE(f.tableSeries()->model()->index(1, 8).data().toString(), "");
  EXPECT_EQ(f.tableFichiers()->item(0, 2)->text(), "3");

  f.tableFichiers()->selectRow(0);
  std::unique_ptr<QWidget> liste(f.montreIgnorees());
  auto* table = liste->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 3);
  const char* attendu[][3] = {{"2", "nom du test absent", "\\x1B]0;titre\\x07"},
                              {"3", "ligne trop longue", nullptr},
                              {"4", "année hors de 1990 à 2027", nullptr}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(table->item(r, 0)->text(), attendu[r][0]);
    EXPECT_EQ(table->item(r, 1)->text(), QString::fromUtf8(attendu[r][1]));
    if (attendu[r][2]) EXPECT_EQ(table->item(r, 2)->text(), attendu[r][2]);
  }
  EXPECT_LT(table->item(1, 2)->text().size(), 400);
}
