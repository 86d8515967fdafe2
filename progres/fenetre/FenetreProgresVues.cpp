/*
 * Builds the window's menus, file table and tabs, and connects them to the methods that act on the
 * data. The constructor calls construitMenus(), construitFichiers() and construitVues() once each,
 * and they fill the member pointers that later refreshes rely on. The widgets start empty:
 * rafraichit() gives them their content. Signals from the file table, the date order box and the
 * legend lead back to the window's own methods, with remplissage_ telling a refill from a user's
 * action.
 */
#include "FenetreProgres.h"

// The window's widgets and menus, built once.
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Formats.h"
#include "Legende.h"
#include "ModeleSeries.h"
#include "VueConfusions.h"

namespace {

// An empty description is not set, so a widget given only a name keeps the description it had.
void nomme(QWidget* w, const QString& nom, const QString& description = {}) {
  w->setAccessibleName(nom);
  if (!description.isEmpty()) w->setAccessibleDescription(description);
}

// The tab with the focus framed thick in the highlight colour: the style's
// own mark is a faint dotted line, or nothing.
class BarreOnglets : public QTabBar {
 protected:
  // The base class paints first, so the frame lies on top. There may be no current tab, hence the
  // test on a negative index.
  void paintEvent(QPaintEvent* e) override {
    QTabBar::paintEvent(e);
    if (!hasFocus() || currentIndex() < 0) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 3));
    // The inset keeps the 3-pixel line inside the tab: on a tab 100 wide the frame runs from 2 to
    // 98, and its stroke from 0.5 to 99.5.
    p.drawRect(QRectF(tabRect(currentIndex())).adjusted(2, 2, -2, -2));
  }
};

class Onglets : public QTabWidget {
 public:
  // Done in the constructor so that the bar is replaced before any tab is added.
  Onglets() { setTabBar(new BarreOnglets); }
};

// graphique and vide are references to the caller's pointers and are set here; the view itself is
// returned. The chart belongs to the view.
QChartView* vueGraphique(QChart*& graphique, QLabel*& vide, const QString& titre, const QString& nom) {
  graphique = new QChart;
  graphique->setTitle(titre);
  graphique->setAnimationOptions(QChart::NoAnimation);
  graphique->setLocalizeNumbers(true);
  // The window has its own legend beside the tabs, so the chart's built-in one would repeat it.
  graphique->legend()->hide();
  auto* vue = new QChartView(graphique);
  vue->setRenderHint(QPainter::Antialiasing);
  vue->setMinimumSize(320, 240);
  vue->setFocusPolicy(Qt::StrongFocus);
  nomme(vue, nom, "Graphique ; l'onglet Séries en donne toutes les valeurs dans une table.");
  // The empty state: a sentence in the middle of the chart instead of axes.
  vide = new QLabel;
  vide->setWordWrap(true);
  vide->setAlignment(Qt::AlignCenter);
  // The label lies over the chart; without this it would take the mouse events meant for the view.
  vide->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* centre = new QVBoxLayout(vue->viewport());
  centre->addWidget(vide, 0, Qt::AlignCenter);
  // remplitGraphiques() shows it when the chart has no point.
  vide->hide();
  return vue;
}

}  // namespace

void FenetreProgres::construitMenus() {
  QMenu* menu = menuBar()->addMenu("&Fichier");
  menu->addAction("&Ouvrir des fichiers de résultats…", this, &FenetreProgres::ouvreDialogue)
      ->setShortcut(QKeySequence::Open);
  menu->addAction("&Relire les fichiers", this, [this] {
        // Reads every file, even those that look unchanged, where verifie() would skip them.
        relitTout();
        statusBar()->showMessage("Fichiers relus.", messageMs);
      })->setShortcut(QKeySequence(Qt::Key_F5));
  menu->addSeparator();
  // The three exports share one dialog method and differ in the title, the file type and the
  // member that writes.
  menu->addAction("Exporter les séries en &CSV…", this, [this] {
        exporteAvecDialogue("Exporter les séries", "CSV (*.csv)", "csv", &FenetreProgres::exporteCsv);
      })->setShortcut(QKeySequence("Ctrl+E"));
  menu->addAction("Exporter le graphique en &PNG…", this, [this] {
    exporteAvecDialogue("Exporter le graphique", "Image PNG (*.png)", "png", &FenetreProgres::exportePng);
  });
  menu->addAction("Exporter le graphique en &SVG…", this, [this] {
    exporteAvecDialogue("Exporter le graphique", "Image SVG (*.svg)", "svg", &FenetreProgres::exporteSvg);
  });
  menu->addSeparator();
  menu->addAction("&Quitter", this, &QWidget::close)->setShortcut(QKeySequence::Quit);

  QMenu* edition = menuBar()->addMenu("É&dition");
  QAction* annule = edition->addAction("&Annuler le retrait", this, &FenetreProgres::annuleRetrait);
  annule->setShortcut(QKeySequence::Undo);
  // retire() and annuleRetrait() find the action by this name to enable or disable it.
  annule->setObjectName("annuleRetrait");
  annule->setEnabled(false);
  edition->addAction("&Renommer l'apprenant choisi", this, [this] {
        // Does nothing without a selected row. Column 0 holds the label, the only column whose
        // edits are passed to renomme().
        if (const int i = fichierChoisi(); i >= 0) {
          tableFichiers_->setFocus();
          tableFichiers_->editItem(tableFichiers_->item(i, 0));
        }
      })->setShortcut(QKeySequence(Qt::Key_F2));
  edition->addAction("Mettre &toutes les courbes à égalité", this, [this] { metEnAvant(std::nullopt); })
      ->setShortcut(QKeySequence("Ctrl+T"));

  QMenu* aide = menuBar()->addMenu("&Aide");
  aide->addAction("&Raccourcis clavier…", this, [this] { montreRaccourcis()->show(); })
      ->setShortcut(QKeySequence::HelpContents);
}

// The selection handler uses buttons created further down. That works because the table has no
// rows yet, so no selection can occur before the first refresh.
QWidget* FenetreProgres::construitFichiers() {
  auto* boite = new QGroupBox("Fichiers de résultats (un par apprenant)");
  auto* colonne = new QVBoxLayout(boite);
  tableFichiers_ = new QTableWidget(0, 5);
  tableFichiers_->setHorizontalHeaderLabels({"Apprenant", "Séries", "Lignes ignorées", "Dates lues en", "Fichier"});
  for (int c = 0; c < 4; ++c) tableFichiers_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  tableFichiers_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  tableFichiers_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableFichiers_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the list; a letter typed there does not start renaming.
  tableFichiers_->setTabKeyNavigation(false);
  tableFichiers_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // ajusteListeFichiers() multiplies this row height to size the table: a font 17 high gives rows
  // of 21, so 63 for three files.
  tableFichiers_->verticalHeader()->setDefaultSectionSize(tableFichiers_->fontMetrics().height() + 4);
  // The height is set by ajusteListeFichiers(); the layout may only stretch the table sideways.
  tableFichiers_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  nomme(tableFichiers_, "Fichiers ouverts",
        "Choisir un apprenant le met en avant dans les graphiques ; F2 ou un double clic renomme l'apprenant.");
  colonne->addWidget(tableFichiers_);
  connect(tableFichiers_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* c) {
    // The signal also fires when the program fills cells, hence the guard.
    if (!remplissage_ && c->column() == 0) renomme(c->row(), c->text());
  });

  auto* ligne = new QHBoxLayout;
  auto* etiquetteOrdre = new QLabel("&Ordre des dates :");
  choixOrdre_ = new QComboBox;
  choixOrdre_->addItem("Automatique");
  // The entries must follow the order of ordresDate after the automatic one, since changeOrdre()
  // and the selection handler convert between the two by adding or removing one.
  for (OrdreDate o : ordresDate) choixOrdre_->addItem(qs(nomOrdre(o)));
  etiquetteOrdre->setBuddy(choixOrdre_);
  nomme(choixOrdre_, "Ordre des dates du fichier choisi");
  // activated is sent only for a choice made by the user; the setCurrentIndex() below therefore
  // does not impose an order again.
  connect(choixOrdre_, &QComboBox::activated, this, &FenetreProgres::changeOrdre);
  // Brings the controls in line with the selected file and, for a user's action with several
  // learners on show, picks that learner out. metEnAvant() rebuilds groupes_ during the loop,
  // which is why the loop goes by index and not by iterator.
  const auto choix = [this](bool parUtilisateur) {
    const int i = fichierChoisi();
    choixOrdre_->setEnabled(i >= 0);
    boutonIgnorees_->setEnabled(i >= 0 && !liste_.fichiers()[static_cast<std::size_t>(i)].lu.ignorees.empty());
    retirer_->setEnabled(i >= 0);
    if (i < 0) return;
    const auto& f = liste_.fichiers()[static_cast<std::size_t>(i)];
    // The reverse of changeOrdre(): an imposed order found at position 1 of ordresDate selects
    // entry 2, and no imposed order selects entry 0.
    choixOrdre_->setCurrentIndex(
        f.ordreImpose ? 1 + static_cast<int>(std::find(ordresDate.begin(), ordresDate.end(), *f.ordreImpose) -
                                             ordresDate.begin())
                      : 0);
    choixOrdre_->setItemText(0, "Automatique (" + qs(nomOrdre(f.lu.ordre)) + ")");
    // The learner chosen in the list is picked out in the charts.
    if (parUtilisateur && parApprenant())
      for (std::size_t g = 0; g < groupes_.size(); ++g)
        if (groupes_[g].cle == QString::fromStdString(f.chemin.string())) metEnAvant(g);
  };
  connect(tableFichiers_, &QTableWidget::itemSelectionChanged, this, [this, choix] { choix(!remplissage_); });
  // Clicking the row already selected changes no selection, so this is what picks the learner out
  // again after Ctrl+T. When a click does both, the second call finds the same key and stops
  // early.
  connect(tableFichiers_, &QTableWidget::cellClicked, this, [choix] { choix(true); });
  boutonIgnorees_ = new QPushButton("Lignes &ignorées…");
  nomme(boutonIgnorees_, "Lignes ignorées du fichier choisi");
  boutonIgnorees_->setEnabled(false);
  connect(boutonIgnorees_, &QPushButton::clicked, this, [this] { montreIgnorees()->show(); });
  auto* ajouter = new QPushButton("&Ajouter des fichiers…");
  nomme(ajouter, "Ajouter des fichiers de résultats");
  connect(ajouter, &QPushButton::clicked, this, &FenetreProgres::ouvreDialogue);
  retirer_ = new QPushButton("&Retirer");
  nomme(retirer_, "Retirer le fichier choisi de la vue (Ctrl+Z le remet)");
  retirer_->setEnabled(false);
  // Without a selection this passes -1, which retire() ignores.
  connect(retirer_, &QPushButton::clicked, this, [this] { retire(fichierChoisi()); });
  ligne->addWidget(etiquetteOrdre);
  ligne->addWidget(choixOrdre_);
  ligne->addWidget(boutonIgnorees_);
  ligne->addStretch(1);
  ligne->addWidget(ajouter);
  ligne->addWidget(retirer_);
  colonne->addLayout(ligne);
  return boite;
}

// Creates the tabs in the order they appear, then the legend, then the connection that hides the
// legend.
QWidget* FenetreProgres::construitVues() {
  onglets_ = new Onglets;
  nomme(onglets_, "Vues");
  vueNotes_ = vueGraphique(graphiqueNotes_, videNotes_,
                           QString("Note sur 20 (en tirets : moyenne des %1 dernières séries notées)").arg(largeurMoyenne),
                           "Graphique des notes sur 20");
  vueRapidite_ = vueGraphique(graphiqueRapidite_, videRapidite_, "Temps de réflexion moyen", "Graphique du temps de réflexion");
  tableSeries_ = new QTableView;
  tableSeries_->setModel(filtre_);
  // Shown in the order of the files (the order the series ended) until a
  // column title is clicked: no sort of every series at each reading.
  tableSeries_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Turning sorting on sorts at once by the column of the indicator, so the indicator has to be
  // set to none before this.
  tableSeries_->setSortingEnabled(true);
  tableSeries_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableSeries_->setTabKeyNavigation(false);
  tableSeries_->verticalHeader()->setDefaultSectionSize(tableSeries_->fontMetrics().height() + 6);
  // No row numbers: the order is the files' or the sort's, and the columns keep the room.
  tableSeries_->verticalHeader()->hide();
  // Every column as wide as its widest text among the rows on show: the
  // exercise and the grade are never cut nor pushed off the window.
  tableSeries_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Limits how many rows are measured to find a width, so a long list of series does not slow each
  // refresh.
  tableSeries_->horizontalHeader()->setResizeContentsPrecision(200);
  tableSeries_->horizontalHeader()->setStretchLastSection(false);
  nomme(tableSeries_, "Table des séries", "Une ligne par série ; cliquer un titre de colonne la trie.");
  tableSynthese_ = new QTableWidget;
  tableSynthese_->setTabKeyNavigation(false);
  tableSynthese_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  nomme(tableSynthese_, "Synthèse par apprenant, exercice et niveau",
        "Cliquer un titre de colonne trie ; les nombres se trient comme des nombres.");
  tableSynthese_->setSortingEnabled(true);
  onglets_->addTab(vueNotes_, "&Notes");
  onglets_->addTab(vueRapidite_, "Ra&pidité");
  onglets_->addTab(tableSeries_, "&Séries");
  onglets_->addTab(tableSynthese_, "S&ynthèse");
  confusions_ = new VueConfusions;
  // The other tabs do not need the confusions table's width, and the legend
  // beside them is hidden on this tab: its width does not set the window's.
  confusions_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  onglets_->addTab(confusions_, "&Confusions");

  // The legend: every group with its full name; a click (or Space) picks
  // one out, again puts them all alike.
  legende_ = new Legende;
  connect(legende_, &Legende::basculeGroupe, this, [this](std::size_t g) {
    // A toggle: with group 2 picked out, clicking 2 clears the choice and clicking 1 moves it
    // there. An empty choice differs from every position, 0 included.
    metEnAvant(groupeMisEnAvant() == g ? std::nullopt : std::optional(g));
  });
  connect(legende_, &Legende::egalite, this, [this] { metEnAvant(std::nullopt); });
  // Connected after the tabs are added and legende_ exists: adding the first tab already sends
  // this signal, and the handler would then use a null legend. The tabs are compared by widget, so
  // their order can change freely.
  connect(onglets_, &QTabWidget::currentChanged, this, [this] {
    legende_->setVisible(onglets_->currentWidget() == vueNotes_ || onglets_->currentWidget() == vueRapidite_);
  });

  auto* page = new QWidget;
  auto* ligne = new QHBoxLayout(page);
  ligne->setContentsMargins(0, 0, 0, 0);
  // The tabs take all the spare width; the legend keeps the width it asks for.
  ligne->addWidget(onglets_, 1);
  ligne->addWidget(legende_);
  return page;
}
