// The confusions view in the companion's window, under the offscreen
// platform, on journals in a temporary folder: a week of practice as the
// learner sees it (its picture is kept in the build tree), the counts of the
// table and a click on a cell, an answer given in the trainer showing within
// a second, a results file from before the journal, the filters (the tables
// beside the matrix following each new count) and the exports, the
// accessible names of the cells, and a change of filter while the worker
// counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QAccessible>
#include <filesystem>
#include <future>

#include "DossierTemporaire.h"
#include "EcrivainJournal.h"
#include "FenetreProgres.h"
#include "GrilleConfusions.h"
#include "ModeleConfusions.h"
#include "PratiqueSimulee.h"
#include "Sauveresul.h"
#include "SystemeVirtuel.h"
#include "VueConfusions.h"

namespace fs = std::filesystem;

namespace {
// Waits (10 s at most) until the view shows the counts of its latest request.
bool calculFini(VueConfusions& v) {
  QSignalSpy fin(&v, &VueConfusions::misAJour);
  while (v.calculEnCours())
    if (!fin.wait(10000)) return false;
  return true;
}

QString texte(const VueConfusions& v, int ligne, int colonne) {
  return v.modele()->index(ligne, colonne).data().toString();
}
QColor fond(const VueConfusions& v, int ligne, int colonne) {
  return v.modele()->index(ligne, colonne).data(Qt::BackgroundRole).value<QColor>();
}

// The per-key table and the kinds' table show the latest counts, row for row.
void tablesSuivent(const VueConfusions& v) {
  const Confusions& c = v.confusions();
  ASSERT_EQ(v.tableTons()->rowCount(), static_cast<int>(c.tons.size()));
  for (std::size_t i = 0; i < c.tons.size(); ++i) {
    const int l = static_cast<int>(i);
    EXPECT_EQ(v.tableTons()->item(l, 0)->toolTip(), nomLongTon(c.tons[i].ton)) << l;
    EXPECT_EQ(v.tableTons()->item(l, 1)->text().toLongLong(), c.tons[i].questions) << l;
  }
  const int apprenants = static_cast<int>(c.parApprenant.size());
  ASSERT_EQ(v.tableParentes()->rowCount(), apprenants + (apprenants != 1 ? 1 : 0));
  if (apprenants == 1) {
    EXPECT_EQ(v.tableParentes()->item(0, 0)->text().toStdString(), c.parApprenant[0].apprenant);
  }
}

class Vue : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dossier);
    options.anneeCourante = 2026;
  }
  // The week's series as the trainer writes them: the results lines and the journal.
  Pratique semaine() {
    Pratique p = pratique(7, 2, 20, {2026, 3, 9, 10, 0, 0, 0}, 2026);
    EXPECT_TRUE(ecritDossier(dossier, p));
    return p;
  }
  std::unique_ptr<FenetreProgres> fenetre() {
    auto f = std::make_unique<FenetreProgres>(options);
    f->resize(1280, 800);
    f->show();
    f->ouvre({dossier / "Résultats.txt"});
    f->onglets()->setCurrentWidget(f->vueConfusions());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    EXPECT_TRUE(calculFini(*f->vueConfusions()));
    return f;
  }

  DossierTemporaire temporaire{"vue-confusions"};
  fs::path dossier = temporaire.chemin / "Alice" / "Solfegarium";
  OptionsLecture options;
};
}  // namespace

TEST_F(Vue, AWeekOfPracticeAsTheLearnerSeesIt) {
  const Pratique p = semaine();
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  EXPECT_FALSE(v.message()->isVisible()) << v.message()->text().toStdString();
  std::int64_t total = 0;
  for (int d = 1; d <= 24; ++d)
    for (int r = 1; r <= 25; ++r) {
      const QString t = texte(v, d - 1, r - 1);
      EXPECT_EQ(t.isEmpty() ? 0 : t.toLongLong(), p.table[d][r]) << d << " → " << r;
      total += p.table[d][r];
    }
  EXPECT_EQ(v.confusions().table.total(), total);
  // Right answers stand apart in green, wrong ones in red.
  const QColor diagonale = fond(v, 0, 0);
  EXPECT_GT(diagonale.green(), diagonale.red());
  int rouges = 0;
  for (int r = 2; r <= 24; ++r)
    if (p.table[1][r] > 0 && fond(v, 0, r - 1).red() > fond(v, 0, r - 1).green())
      ++rouges;
  EXPECT_GT(rouges, 0);

  // The kinds: relatives lead, as the learner was made to confuse them most.
  ASSERT_EQ(v.tableParentes()->rowCount(), 1);
  EXPECT_EQ(v.tableParentes()->item(0, 0)->text(), "Alice");
  const auto& classes = v.confusions().classe.n;
  EXPECT_EQ(*std::max_element(classes.begin(), classes.end()), classes[0]);
  // The keys, weakest first, each with its change over the week.
  ASSERT_EQ(v.tableTons()->rowCount(), 15);
  const auto& tons = v.confusions().tons;
  for (std::size_t i = 1; i < tons.size(); ++i) EXPECT_LE(*tons[i - 1].taux(), *tons[i].taux());

  // A click on the most frequent wrong cell of DO majeur lists those questions.
  int colonne = 1;
  for (int r = 2; r <= 24; ++r)
    if (p.table[1][r] > p.table[1][colonne + 1] || colonne == 1) colonne = r - 1;
  const QRect cellule = v.grille()->visualRect(v.modele()->index(0, colonne));
  QTest::mouseClick(v.grille()->viewport(), Qt::LeftButton, {}, cellule.center());
  EXPECT_EQ(v.questions()->count(), 1 + static_cast<int>(p.table[1][colonne + 1]));
  // The same list from the keyboard: the current cell, then Enter.
  v.questions()->clear();
  v.grille()->setFocus();
  v.grille()->setCurrentIndex(v.modele()->index(0, colonne));
  QTest::keyClick(v.grille(), Qt::Key_Return);
  EXPECT_EQ(v.questions()->count(), 1 + static_cast<int>(p.table[1][colonne + 1]));

  QApplication::processEvents();
  const fs::path capture = fs::path(CAPTURES) / "confusions-une-semaine.png";
  ASSERT_TRUE(f->grab().save(QString::fromStdString(capture.string()), "PNG"));
  std::printf("capture : %s\n", capture.c_str());
}

TEST_F(Vue, AnAnswerGivenInTheTrainerShowsWithinASecond) {
  semaine();
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  const std::int64_t avant = v.confusions().table.n[5][17];
  QSignalSpy maj(&v, &VueConfusions::misAJour);
  {
    // The trainer's own writer: MI majeur taken for mi mineur.
    EcrivainJournal ec(dossier / "Réponses.sqlite");
    ec.ajoute({"2026-03-16T10:00:00+01:00", 1, 1, 1, 5, GenreEvenement::question, 0, std::nullopt,
               "2026-03-16T10:00:00+01:00"});
    ec.ajoute({"2026-03-16T10:00:00+01:00", 1, 1, 1, 5, GenreEvenement::fausse, 17, 2100,
               "2026-03-16T10:00:02+01:00"});
  }
  ASSERT_TRUE(maj.wait(1000));
  while (v.confusions().table.n[5][17] == avant && maj.wait(1000)) {
  }
  EXPECT_EQ(v.confusions().table.n[5][17], avant + 1);
  EXPECT_EQ(texte(v, 4, 16).toLongLong(), avant + 1);
}

TEST_F(Vue, AResultsFileFromBeforeTheJournalSaysSo) {
  SystemeVirtuel sys({2026, 3, 9, 10, 0, 0, 0});
  EtatSerie e;
  e.exercice = e.niveau = 1;
  e.questions = e.justes = 3;
  e.moyenne = 20;
  ASSERT_FALSE(Sauveresul(e, sys, dossier));
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  EXPECT_TRUE(v.message()->isVisible());
  EXPECT_TRUE(v.message()->text().contains("séries jouées avec cette version")) << v.message()->text().toStdString();
  EXPECT_EQ(v.confusions().table.total(), 0);
  EXPECT_EQ(f->tableSeries()->model()->rowCount(), 1) << "the other views as before";
}

TEST_F(Vue, TheWindowsFiltersAndExports) {
  semaine();
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  const std::int64_t tout = v.confusions().table.total();
  FiltreReponses filtre;
  filtre.filtre.debut = DateHeure{2026, 3, 13, 0, 0, 0}.cle();
  tablesSuivent(v);
  v.filtre(filtre);
  ASSERT_TRUE(calculFini(v));
  EXPECT_GT(v.confusions().table.total(), 0);
  EXPECT_LT(v.confusions().table.total(), tout);
  tablesSuivent(v);
  filtre.apprenant = "Bruno";
  v.filtre(filtre);
  ASSERT_TRUE(calculFini(v));
  EXPECT_EQ(v.confusions().table.total(), 0);
  EXPECT_TRUE(v.message()->text().contains("Aucune réponse"));
  tablesSuivent(v);
  v.filtre({});
  ASSERT_TRUE(calculFini(v));
  EXPECT_EQ(v.confusions().table.total(), tout);
  tablesSuivent(v);
  v.enParts()->setChecked(true);
  EXPECT_LE(texte(v, 0, 0).toInt(), 100);
  EXPECT_GT(texte(v, 0, 0).toInt(), 0);

  const fs::path png = temporaire.chemin / "confusions.png", svg = temporaire.chemin / "confusions.svg";
  ASSERT_TRUE(f->exportePng(QString::fromStdString(png.string())));
  ASSERT_TRUE(f->exporteSvg(QString::fromStdString(svg.string())));
  const QImage image(QString::fromStdString(png.string()));
  EXPECT_EQ(image.size(), v.grille()->size());
  EXPECT_GT(fs::file_size(svg), 10000u);
}

TEST_F(Vue, AJournalCreatedAfterTheWindowOpenedShowsWithinASecond) {
  fs::remove_all(dossier);  // a learner who never played: not even the folder yet
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  EXPECT_TRUE(v.message()->text().contains("pas de journal"));
  QSignalSpy maj(&v, &VueConfusions::misAJour);
  {
    EcrivainJournal ec(dossier / "Réponses.sqlite");  // the trainer's first question creates folder and journal
    ec.ajoute({"2026-03-16T10:00:00+01:00", 1, 1, 1, 1, GenreEvenement::question, 0, std::nullopt,
               "2026-03-16T10:00:00+01:00"});
    ec.ajoute({"2026-03-16T10:00:00+01:00", 1, 1, 1, 1, GenreEvenement::fausse, 22, 1500,
               "2026-03-16T10:00:01+01:00"});
  }
  while (v.confusions().table.n[1][22] == 0 && maj.wait(1000)) {
  }
  EXPECT_EQ(v.confusions().table.n[1][22], 1);
  EXPECT_FALSE(v.message()->isVisible()) << v.message()->text().toStdString();
}

TEST_F(Vue, EveryCellIsNamedForScreenReaders) {
  const Pratique p = semaine();
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  QAccessibleInterface* grille = QAccessible::queryAccessibleInterface(v.grille());
  ASSERT_NE(grille, nullptr);
  QAccessibleTableInterface* table = grille->tableInterface();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 24);
  ASSERT_EQ(table->columnCount(), 26);
  struct Cas {
    int ligne, colonne;
    const char* demande;
    const char* repondu;  // as said for the cell
  };
  for (const Cas& c : {Cas{0, 0, "Do majeur demandé", "répondu Do majeur"},
                       Cas{4, 16, "Mi majeur demandé", "répondu Mi mineur"},
                       Cas{13, 1, "Do dièse mineur demandé", "répondu Do dièse ou ré bémol majeur"},
                       Cas{23, 24, "Si mineur demandé", "abandon"}}) {
    QAccessibleInterface* cellule = table->cellAt(c.ligne, c.colonne);
    ASSERT_NE(cellule, nullptr);
    const QString nom = cellule->text(QAccessible::Name);
    EXPECT_TRUE(nom.startsWith(QString::fromUtf8(c.demande))) << nom.toStdString();
    EXPECT_TRUE(nom.contains(QString::fromUtf8(c.repondu))) << nom.toStdString();
    const std::int64_t n = p.table[c.ligne + 1][c.colonne + 1];
    EXPECT_TRUE(nom.contains(QString(" : %1 réponse(s)").arg(n))) << nom.toStdString();
  }
  // The headings, short on screen, say the full names.
  EXPECT_EQ(v.modele()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("DO♯"));
  EXPECT_EQ(v.modele()->headerData(20, Qt::Vertical).toString(), QString::fromUtf8("sol♯"));
  QAccessibleTableCellInterface* cellule = table->cellAt(0, 1)->tableCellInterface();
  ASSERT_NE(cellule, nullptr);
  const auto titres = cellule->columnHeaderCells();
  // The toolkit hands out new header cells that nobody owns: its cache takes
  // them, so they go with it at the end.
  for (QAccessibleInterface* t : titres) QAccessible::registerAccessibleInterface(t);
  ASSERT_FALSE(titres.isEmpty());
  EXPECT_EQ(titres.front()->text(QAccessible::Name), QString::fromUtf8("Répondu : Do dièse ou ré bémol majeur"));
  EXPECT_EQ(v.modele()->headerData(20, Qt::Vertical, Qt::AccessibleTextRole).toString(),
            QString::fromUtf8("Demandé : Sol dièse ou la bémol mineur"));
}

TEST_F(Vue, AChangeOfFilterWhileCountingShowsTheNewCountsNeverTheStaleOnes) {
  semaine();
  const auto f = fenetre();
  VueConfusions& v = *f->vueConfusions();
  const std::int64_t tout = v.confusions().table.total();
  FiltreReponses depuisVendredi;
  depuisVendredi.filtre.debut = DateHeure{2026, 3, 13, 0, 0, 0}.cle();

  // The worker is held before its next computation until the test lets it go.
  std::promise<void> libere;
  std::shared_future<void> liberation = libere.get_future().share();
  std::atomic<int> calculs{0};
  v.calcul().crochetAvantCalcul([&calculs, liberation] {
    if (calculs++ == 0) liberation.wait();
  });
  QSignalSpy maj(&v, &VueConfusions::misAJour);
  v.filtre({});  // the first request: stale as soon as the next one comes
  EXPECT_TRUE(v.etat()->isVisible());
  EXPECT_EQ(v.etat()->text(), QString::fromUtf8("Calcul…"));
  v.filtre(depuisVendredi);
  libere.set_value();
  ASSERT_TRUE(calculFini(v));
  EXPECT_EQ(maj.count(), 1) << "only the latest request is shown";
  EXPECT_FALSE(v.etat()->isVisible());
  EXPECT_GT(v.confusions().table.total(), 0);
  EXPECT_LT(v.confusions().table.total(), tout);
  // Nothing late arrives after it.
  QApplication::processEvents();
  EXPECT_EQ(maj.count(), 1);
  EXPECT_LT(v.confusions().table.total(), tout);
  v.calcul().crochetAvantCalcul({});
}
