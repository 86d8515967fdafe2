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
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineSeries>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QToolTip>
#include <QTranslator>
#include <QDateTimeAxis>
#include <QValueAxis>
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

#include "ApplicationProgres.h"
#include "BarreFiltres.h"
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

// The thinking time is a total over all questions, so the average is 3.5 s whatever the counts.
// The grade is the share of right answers out of 20: 5 right and 5 wrong give 10. A graded series
// needs at least one answer, or the division is by zero.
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
      // The three channel differences are added and compared with 30, so slightly blended pixels
      // still count while a different colour does not.
      if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 30) ++n;
    }
  return n;
}

// Gives each test a temporary folder with one learner, Alice, whose results file does not exist
// until ajoute() is called. Tests of a class use eleve() for more learners under the same root,
// and TearDown removes everything.
class Fenetre : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char modele[] = "/tmp/progres-fenetre-XXXXXX";
    racine = mkdtemp(modele);
    dossier = racine / "Alice" / "Solfegarium";
    fichier = dossier / "Résultats.txt";
    // Only the learner's folder is made. Solfegarium is left absent, so the first ajoute() also
    // covers its creation.
    fs::create_directories(dossier.parent_path());
    // A fixed year keeps the reading of dates independent of the day the tests are run.
    options.anneeCourante = 2026;
  }
  void TearDown() override { fs::remove_all(racine); }

  // Appends a series with the trainer's own results code, day `jour` of March.
  void ajoute(const EtatSerie& e, int jour, int heure = 10, const fs::path& ou = {}) {
    // The simulated clock gives the series its date, always in March 2026. The regional settings
    // below decide how the line is written: day first, decimal comma.
    SystemeVirtuel s({2026, 3, jour, heure, 0, 0, 0});
    s.regionaux.formatDate = "%d/%m/%Y";
    s.regionaux.separateurDecimal = ",";
    // A true result counts as a failure here. An ASSERT in a helper leaves only the helper, so the
    // calling test goes on after it.
    ASSERT_FALSE(Sauveresul(e, s, ou.empty() ? dossier : ou));
  }

  // A learner of a class kept as one folder each.
  fs::path eleve(const std::string& nom) {
    // Returns the Solfegarium folder, not the file: callers pass it to ajoute() or append the file
    // name. Calling it again for the same name changes nothing.
    const fs::path d = racine / "classe" / nom / "Solfegarium";
    fs::create_directories(d.parent_path());
    return d;
  }

  fs::path racine, dossier, fichier;
  OptionsLecture options;
};

// The numbers a cell shows, read back in the regional format ("—" is none).
std::optional<double> nombreAffiche(QString t) {
  // Keeps what comes before the first space, then drops the sign "+" and "%", which the locale's
  // conversion would refuse. The default locale must be the one the window used to print the
  // number.
  t = t.section(' ', 0, 0).remove('+').remove('%').trimmed();
  bool ok = false;
  const double v = QLocale().toDouble(t, &ok);
  return ok ? std::optional(v) : std::nullopt;
}

// Whether the column reads in ascending numerical order, nothing first.
bool enOrdreCroissant(const QAbstractItemModel& m, int colonne) {
  std::optional<double> avant;
  bool vuNombre = false;
  for (int r = 0; r < m.rowCount(); ++r) {
    const auto v = nombreAffiche(m.index(r, colonne).data().toString());
    if (!v) {
      // A cell without a number is accepted only before the first number; one found further down
      // means the order is broken.
      if (vuNombre) return false;
      continue;
    }
    if (vuNombre && *v < *avant) return false;
    avant = v;
    vuNombre = true;
  }
  // A column with no number at all fails, so the check cannot pass on texts that could not be read
  // back.
  return vuNombre;
}

// Sets the default locale for a test, then puts the previous one back.
class LocaleEssai {
 public:
  explicit LocaleEssai(const QLocale& l) { QLocale::setDefault(l); }
  ~LocaleEssai() { QLocale::setDefault(avant_); }

 private:
  // Initialised before the constructor's body runs, so it holds the default locale from before the
  // change. Setting the locale in an initialiser placed ahead of this member would lose it.
  QLocale avant_;
};

// The pen colour of the first series drawn under this name.
std::optional<QColor> couleurDe(QChartView* vue, const QString& nom) {
  for (QAbstractSeries* s : vue->chart()->series())
    if (auto* l = qobject_cast<QLineSeries*>(s); l && l->name() == nom) return l->pen().color();
  return std::nullopt;
}

QColor couleurLegende(QListWidget* legende, int ligne) {
  // Samples the middle of the legend's 14 × 14 icon, away from its edges.
  return legende->item(ligne)->icon().pixmap(14, 14).toImage().pixelColor(7, 7);
}

}  // namespace

TEST_F(Fenetre, FileOpenedFillsChartsTableAndSummary) {
  // Days alternate between exercises 2 and 1, and day 6 has no grade, hence 11 grade points
  // against 12 speed points. No day goes past 12, so every date also reads month first and the
  // file list can only call its order supposed.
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
  // The grades tab was made current and the events processed beforehand, so the grab holds a chart
  // that has been laid out.
  const QImage image = f.vueNotes()->grab().toImage();
  EXPECT_GT(pixelsDe(image, couleurGroupe(0)), 50);
  EXPECT_GT(pixelsDe(image, couleurGroupe(1)), 50);
  // The control: an empty window must show almost none of the first group's colour, otherwise the
  // counts above could come from something other than the points.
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
  // The spy exists before the file changes, so the update signal cannot be missed.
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
    // Written by hand in Latin-1, with a date that is valid in both orders and a second line that
    // is no series. The block closes the stream, and so flushes it, before the window reads the
    // file.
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
  // One row for each learner and exercise: two for Alice, one for Bruno.
  EXPECT_EQ(f.tableSynthese()->rowCount(), 3);

  // The label is edited in the file list and used everywhere.
  f.tableFichiers()->item(1, 0)->setText("Bruno B.");
  QApplication::processEvents();
  EXPECT_EQ(f.fichiers()[1].etiquette, "Bruno B.");
  bool trouve = false;
  // Looks through all the rows, so the test does not depend on how the summary is ordered.
  for (int r = 0; r < f.tableSynthese()->rowCount(); ++r) trouve |= f.tableSynthese()->item(r, 0)->text() == "Bruno B.";
  EXPECT_TRUE(trouve);

  // Filters by exercise and by date.
  f.choixExercice()->setCurrentIndex(2);  // Accords plaqués
  // Entry 0 of the list keeps every exercise, so entry 2 is the second exercise, which only Alice
  // has practised here.
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 1);
  EXPECT_EQ(f.tableSynthese()->rowCount(), 1);
  f.choixExercice()->setCurrentIndex(0);
  // Takes the first check box and the first date field in the window's tree to be those of the
  // start date; a control added ahead of them would change what is found.
  auto* depuis = f.findChild<QCheckBox*>();
  ASSERT_NE(depuis, nullptr);
  f.findChildren<QDateEdit*>()[0]->setDate(QDate(2026, 3, 2));
  depuis->setChecked(true);
  // The start date is included: Alice's series of 2 March stays and the one of 1 March goes.
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 2);  // 2 March (Alice) and 3 April (Bruno)
  depuis->setChecked(false);

  // Bruno's one date reads either way: the user's choice is taken.
  f.tableFichiers()->selectRow(1);
  EXPECT_EQ(f.choixOrdre()->currentIndex(), 0);
  EXPECT_EQ(f.choixOrdre()->itemText(0), "Automatique (jour/mois/année)");
  f.choixOrdre()->setCurrentIndex(2);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is sent by hand.
  emit f.choixOrdre()->activated(2);
  EXPECT_EQ(f.fichiers()[1].lu.ordre, OrdreDate::moisJourAnnee);
  // 03/04/2026 was 3 April day first; read month first it is 4 March.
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
  // A missing file, a folder and an empty file in one call: each reason must show in the message,
  // none replacing another.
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
    // The message about the missing file must go once the file has been read.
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
  // The window's export is compared with the export function run on the series the window has
  // loaded, so both must give the same bytes, label included.
  const SeriesApprenant a[] = {{"Alice", f.fichiers()[0].lu.series}};
  EXPECT_EQ(lit(csv), exportCsv(a));
  ASSERT_TRUE(f.exportePng(QString::fromStdString(png.string())));
  const QImage image(QString::fromStdString(png.string()));
  // The chart at its size in device pixels, with a title above and the legend below.
  EXPECT_EQ(image.width(), f.vueNotes()->width() * f.vueNotes()->devicePixelRatio());
  EXPECT_GT(image.height(), f.vueNotes()->height() * f.vueNotes()->devicePixelRatio());
  EXPECT_GT(pixelsDe(image, couleurGroupe(0)), 20);
  ASSERT_TRUE(f.exporteSvg(QString::fromStdString(svg.string())));
  const std::string texte = lit(svg);
  EXPECT_NE(texte.find("<svg"), std::string::npos);
  EXPECT_NE(texte.find("Note sur 20"), std::string::npos);
  QApplication::processEvents();
  // Setting PROGRES_CAPTURE to a path keeps a picture of the window; without it the test leaves
  // nothing behind.
  if (const char* capture = std::getenv("PROGRES_CAPTURE")) f.grab().save(capture);
  // The target folder does not exist, so the export has to report failure through its result.
  EXPECT_FALSE(f.exporteCsv(QString::fromStdString((racine / "non" / "e.csv").string())));
}

TEST_F(Fenetre, DroppedFilesAreOpened) {
  ajoute(serie(1, 5, 5), 1);
  FenetreProgres f(options);
  f.show();
  QMimeData donnees;
  donnees.setUrls({QUrl::fromLocalFile(QString::fromStdString(fichier.string()))});
  // The events are built and sent directly, since there is no real drag offscreen. The enter event
  // comes first, as in a real drag, and must be accepted for a drop to be offered.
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
    // Leaves out plain widgets, top-level ones and those directly inside a table or list, such as
    // header views, which belong to the view and are not stops of their own.
    if (!controle || w->parentWidget() == nullptr || qobject_cast<QAbstractItemView*>(w->parentWidget())) continue;
    if (w->inherits("QTableCornerButton") || w->objectName().startsWith("qt_")) continue;  // the toolkit's own
    const auto* bouton = qobject_cast<QAbstractButton*>(w);
    // A button may be named by its text; the other controls need an explicit accessible name.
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
  // An exact count: a label that loses its link to a control is caught, and a new linked label
  // means updating this number.
  EXPECT_EQ(compagnons, 4);
}

TEST_F(Fenetre, NumbersSortAsNumbersInTheSummaryAndTheSeriesTable) {
  // Counts and grades whose texts sort otherwise: 404 < 45 < 463, 1,03 < 10,05 < 9,5.
  const struct {
    const char* nom;
    int justes, fausses;
  } cas[] = {{"Anne", 400, 4}, {"Basile", 1, 44}, {"Carole", 231, 232}, {"Denis", 19, 1},
             {"Élise", 5, 7},  {"Fanny", 9, 10},  {"Gilles", 2, 0}};
  // Ten series each over ten days (Gilles two), for trends and slopes of every sign.
  std::vector<fs::path> classe;
  int k = 0;
  for (const auto& c : cas) {
    ajoute(serie(1, c.justes, c.fausses), 1, 10, eleve(c.nom));
    // The last learner, k = 6, gets one more series instead of nine, so that columns relying on a
    // longer history also meet a learner who lacks one.
    for (int i = 1; i < (k == 6 ? 2 : 10); ++i) {
      // The remainder by 11 stays between 0 and 10, so each of these series has ten questions. For
      // k = 0 and i = 6 it is 12 % 11 = 1: one right, nine wrong. The multiplier differs by
      // learner, which varies the trends.
      const int justes = (i * (k + 2) + k) % 11;
      ajoute(serie(1, justes, 10 - justes), 1 + i, 10, eleve(c.nom));
    }
    classe.push_back(eleve(c.nom) / "Résultats.txt");
    ++k;
  }
  const int jour = 12;
  ajoute(serie(1, 3, 3, false), jour, 10, eleve("Gilles"));  // no grade: sorts first
  // Set before the window is built and restored after it is gone, because the cells are printed,
  // and read back, with the default locale.
  const LocaleEssai francais(QLocale(QLocale::French, QLocale::France));
  FenetreProgres f(options);
  f.show();
  f.ouvre(classe);
  ASSERT_EQ(f.tableSynthese()->rowCount(), 7);
  // Starts at the first numeric column; those before it hold text. Every column is sorted in turn
  // and its displayed texts are read back as numbers.
  for (int c = 3; c < f.tableSynthese()->columnCount(); ++c) {
    f.tableSynthese()->sortByColumn(c, Qt::AscendingOrder);
    QStringList textes;
    for (int r = 0; r < 7; ++r) textes << f.tableSynthese()->item(r, c)->text();
    EXPECT_TRUE(enOrdreCroissant(*f.tableSynthese()->model(), c))
        << f.tableSynthese()->horizontalHeaderItem(c)->text().toStdString() << ": " << textes.join(" | ").toStdString();
  }
  // The texts read back as numbers: "Questions" really held 404, 45 and 463 (the check could fail).
  f.tableSynthese()->sortByColumn(8, Qt::AscendingOrder);
  EXPECT_EQ(f.tableSynthese()->horizontalHeaderItem(8)->text(), "Questions");
  // Gilles has 2 + 10 + 6 = 18 questions and Carole 463 + 9 × 10 = 553. Sorted as text, Élise's
  // 102 would come before 18.
  EXPECT_EQ(f.tableSynthese()->item(0, 8)->text(), "18");
  EXPECT_EQ(f.tableSynthese()->item(6, 8)->text(), "553");
  for (int c = 4; c < f.tableSeries()->model()->columnCount(); ++c) {
    f.tableSeries()->sortByColumn(c, Qt::AscendingOrder);
    EXPECT_TRUE(enOrdreCroissant(*f.tableSeries()->model(), c)) << c;
  }
}

TEST_F(Fenetre, ColoursStayWithTheirLearnerAndExerciseWhateverTheFilter) {
  // The class: Bruno practises arpeggios only; filtering on block chords leaves Alice and Chloé.
  for (const char* nom : {"Alice", "Bruno", "Chloé"}) {
    ajoute(serie(1, 5, 5), 1, 10, eleve(nom));
    // Bruno's absence from the second exercise is what shifts Chloé from the third legend line to
    // the second when the filter is applied.
    if (std::string(nom) != "Bruno") ajoute(serie(2, 6, 4), 2, 10, eleve(nom));
  }
  FenetreProgres f(options);
  f.show();
  f.ouvre({eleve("Alice") / "Résultats.txt", eleve("Bruno") / "Résultats.txt", eleve("Chloé") / "Résultats.txt"});
  ASSERT_EQ(f.legende()->count(), 3);
  const QColor chloe = couleurLegende(f.legende(), 2);
  EXPECT_EQ(chloe, couleurGroupe(2));
  EXPECT_EQ(couleurDe(f.vueNotes(), "Chloé"), chloe);
  f.choixExercice()->setCurrentIndex(2);  // Accords plaqués
  ASSERT_EQ(f.legende()->count(), 2);
  EXPECT_EQ(f.legende()->item(1)->text(), "Chloé");
  EXPECT_EQ(couleurLegende(f.legende(), 1), chloe);
  EXPECT_EQ(couleurDe(f.vueNotes(), "Chloé"), chloe);

  // One learner: each exercise keeps its colour when a filter takes the other away.
  FenetreProgres seul(options);
  seul.show();
  seul.ouvre({eleve("Alice") / "Résultats.txt"});
  ASSERT_EQ(seul.legende()->count(), 2);
  const QColor plaques = couleurLegende(seul.legende(), 1);
  seul.filtres()->depuis()->setDate(QDate(2026, 3, 2));
  seul.filtres()->depuisActif()->setChecked(true);
  ASSERT_EQ(seul.legende()->count(), 1);
  EXPECT_EQ(couleurLegende(seul.legende(), 0), plaques);

  // A class of 25: every colour apart from the others and from the grey of the rest.
  for (std::size_t a = 0; a < nombreCouleurs; ++a) {
    // The distance between two colours is the sum of their channel differences. Pairs must be more
    // than 60 apart, and each colour more than 90 from the grey used for the groups that are not
    // picked out.
    const auto ecart = [](const QColor& x, const QColor& y) {
      return std::abs(x.red() - y.red()) + std::abs(x.green() - y.green()) + std::abs(x.blue() - y.blue());
    };
    EXPECT_GT(ecart(couleurGroupe(a), couleurEstompee()), 90) << a;
    for (std::size_t b = a + 1; b < nombreCouleurs; ++b)
      EXPECT_GT(ecart(couleurGroupe(a), couleurGroupe(b)), 60)
          << a << " " << b << " " << couleurGroupe(a).name().toStdString() << " " << couleurGroupe(b).name().toStdString();
  }
}

TEST_F(Fenetre, ALearnerIsPickedOutFromTheLegendAndFromTheFileList) {
  std::vector<fs::path> classe;
  for (const char* nom : {"Alice Martin", "Bruno Bernard", "Chloé Dubois"}) {
    for (int jour = 1; jour <= 6; ++jour) ajoute(serie(1, 3 + jour, 4), jour, 10, eleve(nom));
    classe.push_back(eleve(nom) / "Résultats.txt");
  }
  FenetreProgres f(options);
  f.resize(1000, 760);
  f.show();
  f.ouvre(classe);
  // The click positions below come from the item rectangles, which are dependable only once the
  // window is exposed and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Full names in the legend, never cut.
  ASSERT_EQ(f.legende()->count(), 3);
  EXPECT_EQ(f.legende()->item(1)->text(), "Bruno Bernard");
  EXPECT_GE(f.legende()->visualItemRect(f.legende()->item(1)).width(),
            f.legende()->fontMetrics().horizontalAdvance("Bruno Bernard"));

  // A click in the legend: Bruno in his colour, the others grey; again, all alike.
  const QPoint bruno = f.legende()->visualItemRect(f.legende()->item(1)).center();
  // A click toggles: the first picks Bruno out, the same click again clears the choice and gives
  // each group its colour back.
  QTest::mouseClick(f.legende()->viewport(), Qt::LeftButton, {}, bruno);
  EXPECT_EQ(f.groupeMisEnAvant(), 1u);
  EXPECT_EQ(couleurDe(f.vueNotes(), "Bruno Bernard"), couleurGroupe(1));
  EXPECT_EQ(couleurDe(f.vueNotes(), "Alice Martin"), couleurEstompee());
  EXPECT_EQ(couleurDe(f.vueRapidite(), "Chloé Dubois"), couleurEstompee());
  EXPECT_TRUE(f.contenuExport().titre.contains("Bruno Bernard mis en avant")) << f.contenuExport().titre.toStdString();
  QTest::mouseClick(f.legende()->viewport(), Qt::LeftButton, {}, bruno);
  EXPECT_EQ(f.groupeMisEnAvant(), std::nullopt);
  EXPECT_EQ(couleurDe(f.vueNotes(), "Alice Martin"), couleurGroupe(0));

  // From the file list, by a click on a row.
  const QRect ligne = f.tableFichiers()->visualItemRect(f.tableFichiers()->item(2, 1));
  QTest::mouseClick(f.tableFichiers()->viewport(), Qt::LeftButton, {}, ligne.center());
  EXPECT_EQ(f.groupeMisEnAvant(), 2u);
  EXPECT_EQ(couleurDe(f.vueNotes(), "Chloé Dubois"), couleurGroupe(2));
  EXPECT_EQ(couleurDe(f.vueNotes(), "Bruno Bernard"), couleurEstompee());
  // The keyboard: Space in the legend on its current line.
  f.legende()->setCurrentRow(0);
  QTest::keyClick(f.legende(), Qt::Key_Space);
  EXPECT_EQ(f.groupeMisEnAvant(), 0u);
  QTest::keyClick(f.legende(), Qt::Key_Escape);
  EXPECT_EQ(f.groupeMisEnAvant(), std::nullopt);

  // A point's tooltip names the learner, the date, the grade and the speed.
  auto* serieAlice = qobject_cast<QLineSeries*>(f.vueNotes()->chart()->series().front());
  ASSERT_NE(serieAlice, nullptr);
  // Emits the signal that the chart sends when the pointer is over a point, which avoids moving a
  // real pointer to exact coordinates.
  emit serieAlice->hovered(serieAlice->at(0), true);
  const QString bulle = QToolTip::text();
  EXPECT_TRUE(bulle.contains(serieAlice->name())) << bulle.toStdString();
  EXPECT_TRUE(bulle.contains("Note : ") && bulle.contains("Réflexion moyenne : ")) << bulle.toStdString();
  EXPECT_TRUE(bulle.contains(QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat).left(2))) << bulle.toStdString();

  // The learner filter keeps one: the charts show that learner by exercise, like their own view.
  f.choixApprenant()->setCurrentIndex(2);
  EXPECT_EQ(f.tableSeries()->model()->rowCount(), 6);
  ASSERT_EQ(f.legende()->count(), 1);
  EXPECT_TRUE(f.legende()->item(0)->text().startsWith("Accords arpégés"));
  EXPECT_TRUE(f.contenuExport().titre.contains("Bruno Bernard"));
  EXPECT_EQ(f.tableSynthese()->rowCount(), 1);
}

TEST_F(Fenetre, TheEmptyStateSaysWhyWithoutAxesNorDates) {
  FenetreProgres f(options);
  f.resize(900, 700);
  f.show();
  f.onglets()->setCurrentWidget(f.vueNotes());
  // The window has to be shown and the grades tab current, because isVisible() is false for a
  // widget on a hidden page.
  EXPECT_TRUE(f.videNotes()->isVisible());
  EXPECT_TRUE(f.videNotes()->text().startsWith("Aucun fichier ouvert")) << f.videNotes()->text().toStdString();
  EXPECT_TRUE(f.vueNotes()->chart()->axes().isEmpty());
  EXPECT_EQ(f.filtres()->depuis()->text(), "—");  // no 01/01/2000

  // A new learner without a file yet.
  f.ouvre({fichier});
  // A file that does not exist yet gets its own wording, distinct from having no file open and
  // from filters that keep nothing.
  EXPECT_TRUE(f.videNotes()->text().startsWith("Aucune série pour l'instant")) << f.videNotes()->text().toStdString();
  EXPECT_EQ(f.filtres()->jusqua()->text(), "—");

  // A filter that keeps nothing: no axes nor marks left from the chart before.
  ajoute(serie(1, 5, 5), 1);
  // Reads the file at once instead of waiting for the watcher, so the checks that follow do not
  // depend on timing.
  f.relitTout();
  EXPECT_FALSE(f.videNotes()->isVisible());
  EXPECT_FALSE(f.vueNotes()->chart()->axes().isEmpty());
  // With the first series the date field leaves its "—" and takes the date of that series.
  EXPECT_EQ(f.filtres()->depuis()->date(), QDate(2026, 3, 1));
  // The only series has level 1, so this choice keeps nothing although a file is open and holds
  // data.
  f.choixNiveau()->setCurrentIndex(2);
  EXPECT_TRUE(f.videNotes()->isVisible());
  EXPECT_TRUE(f.videNotes()->text().startsWith("Aucune série ne correspond aux filtres")) << f.videNotes()->text().toStdString();
  EXPECT_TRUE(f.vueNotes()->chart()->axes().isEmpty());
  EXPECT_TRUE(f.vueNotes()->chart()->series().isEmpty());
  EXPECT_EQ(f.legende()->count(), 0);
  QApplication::processEvents();
  EXPECT_LT(pixelsDe(f.vueNotes()->grab().toImage(), couleurGroupe(0)), 5);
}

TEST_F(Fenetre, ExportNamesAndTitlesSayWhatIsShown) {
  const struct {
    const char* tape;
    const char* ecrit;
  } noms[] = {{"notes", "notes.png"}, {"notes.PNG", "notes.PNG"}, {"notes.v2", "notes.v2.png"}, {"a.b/notes", "a.b/notes.png"}};
  // Only the wanted extension counts, in either case: ".v2" is part of the name and gets ".png"
  // after it, and a dot in a folder's name is not taken for an extension.
  for (const auto& n : noms) EXPECT_EQ(avecExtension(n.tape, "png"), n.ecrit) << n.tape;
  EXPECT_EQ(nomPropose("Alice Martin", "notes", "svg"), "Alice-Martin-notes.svg");

  std::vector<fs::path> classe;
  for (const char* nom : {"Valentine Girard-Delacroix", "Quentin Bertrand"}) {
    ajoute(serie(1, 5, 5), 1, 10, eleve(nom));
    ajoute(serie(2, 7, 3), 4, 10, eleve(nom));
    classe.push_back(eleve(nom) / "Résultats.txt");
  }
  // The title gives the end date in the default locale's format, so 20/03/2026 holds only under
  // this setting.
  const LocaleEssai francais(QLocale(QLocale::French, QLocale::France));
  FenetreProgres f(options);
  f.resize(900, 700);
  f.show();
  f.ouvre(classe);
  f.choixExercice()->setCurrentIndex(2);
  f.filtres()->jusqua()->setDate(QDate(2026, 3, 20));
  f.filtres()->jusquaActif()->setChecked(true);
  // With several learners the proposed name gives their number, with one it gives the learner's
  // name. The ending follows the chart of the current tab, as the check after the change of tab
  // shows.
  EXPECT_EQ(f.nomExport("png"), "classe-2-apprenants-notes.png");
  const QString titre = f.contenuExport().titre;
  EXPECT_EQ(titre, "Note sur 20 — 2 apprenants — Accords plaqués, tous les niveaux, jusqu'au 20/03/2026");

  // Typed without its extension, it gets one; the SVG carries the title and the full names.
  const fs::path sans = racine / "classe-notes";
  ASSERT_TRUE(f.exporteSvg(QString::fromStdString(sans.string())));
  const std::string svg = lit(racine / "classe-notes.svg");
  // The title is XML text in the file, so the comparison uses its escaped form.
  EXPECT_NE(svg.find("<title>" + titre.toHtmlEscaped().toStdString()), std::string::npos);
  EXPECT_NE(svg.find("Valentine Girard-Delacroix"), std::string::npos);
  ASSERT_TRUE(f.exportePng(QString::fromStdString(sans.string())));
  // The PNG carries the same title in its text metadata, under the key "Title".
  EXPECT_EQ(QImage(QString::fromStdString((racine / "classe-notes.png").string())).text("Title"), titre);
  f.onglets()->setCurrentWidget(f.vueRapidite());
  f.choixApprenant()->setCurrentIndex(2);
  EXPECT_EQ(f.nomExport("svg"), "Quentin-Bertrand-rapidite.svg");
  EXPECT_TRUE(f.contenuExport().titre.startsWith("Temps de réflexion moyen (s) — Quentin Bertrand — "));
  // The reason names the folder that is missing rather than the file that could not be written.
  EXPECT_EQ(raisonEchecEcriture(QString::fromStdString((racine / "non" / "e.csv").string())),
            QString::fromStdString("le dossier " + (racine / "non").string() + " n'existe pas"));
}

TEST_F(Fenetre, TabLeavesTheFileListAndReachesEveryControl) {
  ajoute(serie(1, 5, 5), 1, 10, eleve("Alice"));
  ajoute(serie(1, 6, 4), 2, 10, eleve("Bruno"));
  FenetreProgres f(options);
  f.show();
  f.ouvre({eleve("Alice") / "Résultats.txt", eleve("Bruno") / "Résultats.txt"});
  // Offscreen, no window manager activates the window, and without an active window the keyboard
  // focus cannot be followed.
  QApplication::setActiveWindow(&f);
  f.tableFichiers()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(f.focusWidget(), f.tableFichiers());
  std::vector<QWidget*> vus;
  // Follows Tab from control to control until it comes back to the list. The limit of 40 ends the
  // loop if the focus gets stuck or circles without the list.
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
    vus.push_back(f.focusWidget());
    if (f.focusWidget() == f.tableFichiers()) break;
  }
  ASSERT_GE(vus.size(), 2u);
  // A Qt table normally uses Tab to move between its cells, which would hold the keyboard inside
  // the list.
  EXPECT_NE(vus.front(), f.tableFichiers());  // out of the list at the first Tab
  EXPECT_EQ(vus.back(), f.tableFichiers());   // and round to it
  const auto atteint = [&](QWidget* w) { return std::find(vus.begin(), vus.end(), w) != vus.end(); };
  std::vector<QWidget*> attendus = {f.choixOrdre(), f.boutonRetirer(), f.choixApprenant(), f.choixExercice(),
                                    f.choixNiveau(), f.filtres()->depuisActif(), f.filtres()->depuis(),
                                    f.filtres()->jusquaActif(), f.filtres()->jusqua(), f.onglets()->tabBar(),
                                    f.vueNotes(), f.legende()};
  // Hidden or disabled buttons cannot take the focus, so only the others are expected in the
  // round.
  for (QPushButton* b : f.findChildren<QPushButton*>())
    if (b->isVisibleTo(&f) && b->isEnabled()) attendus.push_back(b);
  for (QWidget* w : attendus) EXPECT_TRUE(atteint(w)) << w->metaObject()->className() << " " << w->accessibleName().toStdString();
  // The tab with the focus is framed in the highlight colour.
  for (int i = 0; i < 40 && f.focusWidget() != f.onglets()->tabBar(); ++i) QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(f.onglets()->tabBar()->hasFocus());
  const QImage barre = f.onglets()->tabBar()->grab().toImage();
  EXPECT_GT(pixelsDe(barre, f.palette().color(QPalette::Highlight)), 40);
}

TEST_F(Fenetre, TypingInTheFileListDoesNotRenameF2DoesAndTheNameIsKept) {
  ajoute(serie(1, 5, 5), 1);
  const fs::path conf = racine / "reglages.conf";
  {
    QSettings reglages(QString::fromStdString(conf.string()), QSettings::IniFormat);
    FenetreProgres f(options, &reglages);
    f.show();
    f.ouvre({fichier});
    QApplication::setActiveWindow(&f);
    f.tableFichiers()->setFocus();
    f.tableFichiers()->setCurrentCell(0, 0);
    const int largeur = f.tableFichiers()->viewport()->width();
    // Letters typed on a selected cell must open no editor, so a stray key cannot change a
    // learner's name.
    QTest::keyClicks(f.tableFichiers(), "zut");
    // Finds the cell editor, a visible line edit inside the table's viewport, or gives a null
    // pointer. The cast is needed because both returns of the lambda must have the same type.
    const auto editeur = [&] {
      for (QLineEdit* e : f.tableFichiers()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
      return static_cast<QLineEdit*>(nullptr);
    };
    EXPECT_EQ(editeur(), nullptr);
    EXPECT_EQ(f.fichiers()[0].etiquette, "Alice");
    QTest::keyClick(f.tableFichiers(), Qt::Key_F2);
    QLineEdit* champ = editeur();
    ASSERT_NE(champ, nullptr);
    // Selects the old label so that the typed text replaces it.
    champ->selectAll();
    QTest::keyClicks(champ, "Alice Martin");
    QTest::keyClick(champ, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.fichiers()[0].etiquette, "Alice Martin");
    // The list still fills its width after the rename.
    const QHeaderView* h = f.tableFichiers()->horizontalHeader();
    // The right edge of the last column must still meet the viewport's width measured before the
    // rename.
    EXPECT_EQ(h->sectionViewportPosition(4) + h->sectionSize(4), largeur);
  }
  // Kept in the companion's own settings for the next run.
  QSettings reglages(QString::fromStdString(conf.string()), QSettings::IniFormat);
  // A new window on the same settings file stands for the next run; the label must be there as
  // soon as the file is opened.
  FenetreProgres f(options, &reglages);
  f.ouvre({fichier});
  EXPECT_EQ(f.fichiers()[0].etiquette, "Alice Martin");
  EXPECT_EQ(f.tableFichiers()->item(0, 0)->text(), "Alice Martin");
}

TEST_F(Fenetre, RemovingALearnerCanBeUndone) {
  for (const char* nom : {"Alice", "Bruno", "Chloé"}) ajoute(serie(1, 5, 5), 1, 10, eleve(nom));
  FenetreProgres f(options);
  f.show();
  f.ouvre({eleve("Alice") / "Résultats.txt", eleve("Bruno") / "Résultats.txt", eleve("Chloé") / "Résultats.txt"});
  // Ctrl+Z is a shortcut, and Qt triggers a window's shortcuts only while that window is active.
  QApplication::setActiveWindow(&f);
  const QColor chloe = couleurLegende(f.legende(), 2);
  f.tableFichiers()->selectRow(1);
  QTest::mouseClick(f.boutonRetirer(), Qt::LeftButton);
  ASSERT_EQ(f.fichiers().size(), 2u);
  // Chloé moves up to index 1 but keeps the colour of the third learner, so colours cannot follow
  // the position in the list.
  EXPECT_EQ(f.fichiers()[1].etiquette, "Chloé");
  EXPECT_TRUE(f.statusBar()->currentMessage().contains("Ctrl+Z")) << f.statusBar()->currentMessage().toStdString();
  EXPECT_EQ(couleurLegende(f.legende(), 1), chloe);  // colours stay with their learners
  QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(f.fichiers().size(), 3u);
  // Bruno returns to his former place, not to the end of the list, and with his former colour.
  EXPECT_EQ(f.fichiers()[1].etiquette, "Bruno");
  EXPECT_EQ(couleurLegende(f.legende(), 1), couleurGroupe(1));
  EXPECT_FALSE(f.annuleRetrait());  // nothing more to put back
}

TEST_F(Fenetre, RegionalFormatsRoundTicksAndTheToolkitInFrench) {
  for (int jour = 1; jour <= 20; ++jour) {
    EtatSerie e = serie(1, 5, 7);
    // The average is 3 s plus 0.9 s for each unit of the day's remainder by 7, so it goes from 3
    // to 8.4 s. The counts give 20 × 5 / 12 = 8.333….
    e.reflexion = (3 + jour % 7 * 0.9) * e.questions;
    ajoute(e, jour);
  }
  const LocaleEssai francais(QLocale(QLocale::French, QLocale::France));
  FenetreProgres f(options);
  f.show();
  f.ouvre({fichier});
  // Grades cut like the trainer's (8,333 is not rounded up), dates in the regional format with the year in full.
  const auto* modele = f.tableSeries()->model();
  EXPECT_EQ(modele->index(0, 9).data().toString(), "8,333");
  EXPECT_EQ(modele->index(0, 1).data().toString(), "01/03/2026 10:00:00");
  EXPECT_EQ(f.tableSynthese()->horizontalHeaderItem(4)->text(), "Note d'ensemble /20");
  EXPECT_EQ(f.tableSynthese()->item(0, 4)->text(), "8,333");  // overall, from the counts: not above the best
  EXPECT_EQ(f.tableSynthese()->item(0, 5)->text(), "8,333");
  EXPECT_TRUE(f.vueNotes()->chart()->localizeNumbers());
  auto* dates = qobject_cast<QDateTimeAxis*>(f.vueRapidite()->chart()->axes(Qt::Horizontal).front());
  ASSERT_NE(dates, nullptr);
  EXPECT_EQ(dates->format(), "dd/MM/yyyy");
  EXPECT_EQ(dates->min().time(), QTime(12, 0));  // ticks on whole days
  // The days covered divide evenly among the intervals, so every tick falls a whole number of days
  // after the one before.
  EXPECT_EQ(dates->min().daysTo(dates->max()) % (dates->tickCount() - 1), 0);
  auto* secondes = qobject_cast<QValueAxis*>(f.vueRapidite()->chart()->axes(Qt::Vertical).front());
  ASSERT_NE(secondes, nullptr);
  // There is one interval fewer than there are ticks. The step must be a whole number of seconds,
  // and the axis must still reach the largest average, 8.4 s.
  const double pas = secondes->max() / (secondes->tickCount() - 1);
  EXPECT_EQ(pas, std::round(pas)) << secondes->max() << " " << secondes->tickCount();
  EXPECT_GE(secondes->max(), 3 + 6 * 0.9);
  // The maximum is divided into five steps and rounded up to 2 or 5 times a power of ten: 13.2 / 5
  // = 2.64 gives 5, and 0.7 / 5 = 0.14 gives 0.2.
  for (const auto& [maximum, attendu] : std::vector<std::pair<double, double>>{{9.8, 2}, {13.2, 5}, {20, 5}, {0.7, 0.2}, {140, 50}})
    EXPECT_DOUBLE_EQ(pasRond(maximum, 5), attendu) << maximum;

  // The toolkit's own French texts, from its translations folder.
  std::unique_ptr<QTranslator> traduction(installeTraductionsQt(*QCoreApplication::instance()));
  ASSERT_NE(traduction, nullptr) << "qtbase_fr.qm is not installed (package qt6-translations-l10n)";
  QDialogButtonBox boutons(QDialogButtonBox::Close | QDialogButtonBox::Cancel);
  // The ampersand only marks the shortcut letter and may differ with the platform.
  EXPECT_EQ(boutons.button(QDialogButtonBox::Close)->text().remove('&'), "Fermer");
  EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
}

TEST_F(Fenetre, TheSeriesTableShowsEveryColumnInFullAndTheReloadReadsAgain) {
  for (int jour = 1; jour <= 3; ++jour) ajoute(serie(4, 5, 5), jour);
  FenetreProgres f(options);
  f.resize(1000, 760);
  f.show();
  f.ouvre({fichier});
  // The table's tab must be current and laid out before the column widths and the viewport mean
  // anything.
  f.onglets()->setCurrentWidget(f.tableSeries());
  QApplication::processEvents();
  const QHeaderView* h = f.tableSeries()->horizontalHeader();
  for (int c = 0; c < h->count(); ++c)
    EXPECT_GT(h->sectionSize(c), f.tableSeries()->fontMetrics().horizontalAdvance(
                                     f.tableSeries()->model()->index(0, c).data().toString())) << c;
  // The grade, the last column, is on screen at the window's first size.
  EXPECT_LE(h->sectionViewportPosition(9) + h->sectionSize(9), f.tableSeries()->viewport()->width());

  // Changed behind the watcher's back (same size, same time): the reload reads it.
  std::string texte = lit(fichier);
  const auto date = fs::last_write_time(fichier);
  // Turns the month of the last series from 03 into 04 by changing one character, which leaves the
  // file size as it was.
  texte[texte.rfind("03/2026") + 1] = '4';
  {
    // Opening with in as well keeps the existing content instead of truncating it, so the file is
    // overwritten in place and not replaced.
    std::ofstream o(fichier, std::ios::binary | std::ios::in);
    o << texte;
  }
  fs::last_write_time(fichier, date);
  // With size and time both unchanged, the check sees nothing new; relitTout() reads the file
  // regardless and finds 3 April.
  EXPECT_FALSE(f.verifie());
  f.relitTout();
  EXPECT_EQ(f.filtres()->jusqua()->date(), QDate(2026, 4, 3));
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
  // Sorted by date, row 0 is the series with the negative speed and row 1 the ordinary one, whose
  // speed cell must not be empty.
  f.tableSeries()->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(f.tableSeries()->model()->index(0, 8).data().toString(), "");
  EXPECT_NE(f.tableSeries()->model()->index(1, 8).data().toString(), "");
  EXPECT_EQ(f.tableFichiers()->item(0, 2)->text(), "3");

  f.tableFichiers()->selectRow(0);
  std::unique_ptr<QWidget> liste(f.montreIgnorees());
  auto* table = liste->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 3);
  // A null text means that the third column is not compared for that row; the very long line has
  // its own length check at the end.
  const char* attendu[][3] = {{"2", "nom du test absent", "\\x1B]0;titre\\x07"},
                              {"3", "ligne trop longue", nullptr},
                              {"4", "année hors de 1990 à 2027", nullptr}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(table->item(r, 0)->text(), attendu[r][0]);
    EXPECT_EQ(table->item(r, 1)->text(), QString::fromUtf8(attendu[r][1]));
    if (attendu[r][2] != nullptr) {
      EXPECT_EQ(table->item(r, 2)->text(), attendu[r][2]);
    }
  }
  // Row 1 is the 20 MB line: its cell must hold a shortened text, not the whole line.
  EXPECT_LT(table->item(1, 2)->text().size(), 400);
}
