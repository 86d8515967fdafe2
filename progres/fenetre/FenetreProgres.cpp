#include "FenetreProgres.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <set>

#include "BarreFiltres.h"
#include "Courbes.h"
#include "Dialogues.h"
#include "Etiquette.h"
#include "ExportCsv.h"
#include "Formats.h"
#include "Graphiques.h"
#include "ModeleSeries.h"
#include "SurveillanceFichiers.h"
#include "VueConfusions.h"
#include "Synthese.h"
#include "TableSynthese.h"

namespace fs = std::filesystem;

namespace {

constexpr int messageMs = 15000;  // how long the status bar keeps an export's message

void nomme(QWidget* w, const QString& nom, const QString& description = {}) {
  w->setAccessibleName(nom);
  if (!description.isEmpty()) w->setAccessibleDescription(description);
}

// The tab with the focus framed thick in the highlight colour: the style's
// own mark is a faint dotted line, or nothing.
class BarreOnglets : public QTabBar {
 protected:
  void paintEvent(QPaintEvent* e) override {
    QTabBar::paintEvent(e);
    if (!hasFocus() || currentIndex() < 0) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 3));
    p.drawRect(QRectF(tabRect(currentIndex())).adjusted(2, 2, -2, -2));
  }
};

class Onglets : public QTabWidget {
 public:
  Onglets() { setTabBar(new BarreOnglets); }
};

QChartView* vueGraphique(QChart*& graphique, QLabel*& vide, const QString& titre, const QString& nom) {
  graphique = new QChart;
  graphique->setTitle(titre);
  graphique->setAnimationOptions(QChart::NoAnimation);
  graphique->setLocalizeNumbers(true);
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
  vide->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* centre = new QVBoxLayout(vue->viewport());
  centre->addWidget(vide, 0, Qt::AlignCenter);
  vide->hide();
  return vue;
}

std::vector<SeriesApprenant> apprenantsDe(const std::vector<FichierOuvert>& fichiers,
                                          const std::vector<std::size_t>& montres) {
  std::vector<SeriesApprenant> a;
  for (std::size_t i : montres) a.push_back({fichiers[i].etiquette, fichiers[i].lu.series});
  return a;
}


}  // namespace

FenetreProgres::FenetreProgres(const OptionsLecture& options, QSettings* reglages, QWidget* parent)
    : QMainWindow(parent), options_(options), reglages_(reglages) {
  setWindowTitle("Progrès — tonalités");
  setAcceptDrops(true);
  modele_ = new ModeleSeries(fichiers_, this);
  filtre_ = new FiltreSeries(*modele_, this);
  surveillance_ = new SurveillanceFichiers(this);
  connect(surveillance_, &SurveillanceFichiers::changement, this, [this] { verifie(); });

  construitMenus();
  auto* centre = new QWidget;
  auto* colonne = new QVBoxLayout(centre);
  colonne->addWidget(construitFichiers());
  barre_ = new BarreFiltres;
  connect(barre_, &BarreFiltres::change, this, &FenetreProgres::changeFiltre);
  colonne->addWidget(barre_);
  message_ = new QLabel;
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  nomme(message_, "Messages");
  colonne->addWidget(message_);
  colonne->addWidget(construitVues(), 1);
  setCentralWidget(centre);

  // Exports and removals speak in the status bar: the views do not move.
  annuler_ = new QPushButton("Annuler le retrait");
  nomme(annuler_, "Remettre le dernier fichier retiré");
  annuler_->hide();
  connect(annuler_, &QPushButton::clicked, this, &FenetreProgres::annuleRetrait);
  statusBar()->addPermanentWidget(annuler_);
  resize(1000, 760);
  rafraichit();
}

FenetreProgres::~FenetreProgres() {
  // The views outlive the files (they are the window's children, deleted
  // after its members) and may still ask the model for sizes as they hide.
  fichiers_.clear();
  modele_->recharge();
}

QComboBox* FenetreProgres::choixExercice() const { return barre_->choixExercice(); }
QComboBox* FenetreProgres::choixNiveau() const { return barre_->choixNiveau(); }
QComboBox* FenetreProgres::choixApprenant() const { return barre_->choixApprenant(); }

void FenetreProgres::construitMenus() {
  QMenu* menu = menuBar()->addMenu("&Fichier");
  menu->addAction("&Ouvrir des fichiers de résultats…", this, &FenetreProgres::ouvreDialogue)
      ->setShortcut(QKeySequence::Open);
  menu->addAction("&Relire les fichiers", this, [this] {
        relitTout();
        statusBar()->showMessage("Fichiers relus.", messageMs);
      })->setShortcut(QKeySequence(Qt::Key_F5));
  menu->addSeparator();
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
  annule->setObjectName("annuleRetrait");
  annule->setEnabled(false);
  edition->addAction("&Renommer l'apprenant choisi", this, [this] {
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
  tableFichiers_->setMaximumHeight(tableFichiers_->fontMetrics().height() * 8);
  nomme(tableFichiers_, "Fichiers ouverts",
        "Choisir un apprenant le met en avant dans les graphiques ; F2 ou un double clic renomme l'apprenant.");
  colonne->addWidget(tableFichiers_);
  connect(tableFichiers_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* c) {
    if (!remplissage_ && c->column() == 0) renomme(c->row(), c->text());
  });

  auto* ligne = new QHBoxLayout;
  auto* etiquetteOrdre = new QLabel("&Ordre des dates :");
  choixOrdre_ = new QComboBox;
  choixOrdre_->addItem("Automatique");
  for (OrdreDate o : ordresDate) choixOrdre_->addItem(qs(nomOrdre(o)));
  etiquetteOrdre->setBuddy(choixOrdre_);
  nomme(choixOrdre_, "Ordre des dates du fichier choisi");
  connect(choixOrdre_, &QComboBox::activated, this, &FenetreProgres::changeOrdre);
  const auto choix = [this](bool parUtilisateur) {
    const int i = fichierChoisi();
    choixOrdre_->setEnabled(i >= 0);
    boutonIgnorees_->setEnabled(i >= 0 && !fichiers_[static_cast<std::size_t>(i)].lu.ignorees.empty());
    retirer_->setEnabled(i >= 0);
    if (i < 0) return;
    const auto& f = fichiers_[static_cast<std::size_t>(i)];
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
  tableSeries_->setSortingEnabled(true);
  tableSeries_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableSeries_->setTabKeyNavigation(false);
  tableSeries_->verticalHeader()->setDefaultSectionSize(tableSeries_->fontMetrics().height() + 6);
  // Every column as wide as its widest text among the rows on show: the
  // exercise and the grade are never cut nor pushed off the window.
  tableSeries_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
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
  onglets_->addTab(confusions_, "&Confusions");

  // The legend: every group with its full name; a click (or Space) picks
  // one out, again puts them all alike.
  legende_ = new QListWidget;
  legende_->setSelectionMode(QAbstractItemView::NoSelection);
  legende_->setWordWrap(true);
  legende_->setTextElideMode(Qt::ElideNone);
  legende_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  legende_->setMinimumWidth(170);
  legende_->setMaximumWidth(240);
  legende_->setTabKeyNavigation(false);
  legende_->installEventFilter(this);
  nomme(legende_, "Légende",
        "Un clic ou Espace met en avant la courbe de cette ligne et grise les autres ; à nouveau, toutes à égalité.");
  connect(legende_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const auto g = static_cast<std::size_t>(legende_->row(item));
    metEnAvant(groupeMisEnAvant() == g ? std::nullopt : std::optional(g));
  });
  connect(onglets_, &QTabWidget::currentChanged, this, [this] {
    legende_->setVisible(onglets_->currentWidget() == vueNotes_ || onglets_->currentWidget() == vueRapidite_);
  });

  auto* page = new QWidget;
  auto* ligne = new QHBoxLayout(page);
  ligne->setContentsMargins(0, 0, 0, 0);
  ligne->addWidget(onglets_, 1);
  ligne->addWidget(legende_);
  return page;
}

bool FenetreProgres::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == legende_ && evenement->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(evenement)->key();
    if (touche == Qt::Key_Space || touche == Qt::Key_Return || touche == Qt::Key_Enter) {
      if (QListWidgetItem* item = legende_->currentItem()) emit legende_->itemClicked(item);
      return true;
    }
    if (touche == Qt::Key_Escape && misEnAvant_) {
      metEnAvant(std::nullopt);
      return true;
    }
  }
  return QMainWindow::eventFilter(objet, evenement);
}

void FenetreProgres::ouvre(const std::vector<fs::path>& chemins) {
  std::vector<fs::path> tous;
  for (const auto& f : fichiers_) tous.push_back(f.chemin);
  std::set<fs::path> deja(tous.begin(), tous.end());
  const QVariantMap noms = reglages_ ? reglages_->value("etiquettes").toMap() : QVariantMap();
  for (const fs::path& c : chemins) {
    std::error_code ec;
    fs::path absolu = fs::absolute(c, ec).lexically_normal();
    if (ec) absolu = c;
    if (!deja.insert(absolu).second) continue;
    tous.push_back(absolu);
    FichierOuvert f;
    f.chemin = absolu;
    // The first colour no open file has.
    std::set<std::size_t> prises;
    for (const auto& o : fichiers_) prises.insert(o.couleur);
    while (prises.count(f.couleur) != 0U) ++f.couleur;
    if (const auto n = noms.find(QString::fromStdString(absolu.string())); n != noms.end())
      f.etiquette = n->toString().toStdString();
    relit(f);
    fichiers_.push_back(std::move(f));
  }
  // New files get their labels; the ones the user edited stay.
  const auto etiquettesAuto = etiquettes(tous);
  for (std::size_t i = 0; i < fichiers_.size(); ++i)
    if (fichiers_[i].etiquette.empty()) fichiers_[i].etiquette = etiquettesAuto[i];
  rafraichit();
}

void FenetreProgres::relit(FichierOuvert& f) {
  OptionsLecture o = options_;
  o.ordreImpose = f.ordreImpose;
  f.signature = signatureDe(f.chemin);
  f.lu = litFichier(f.chemin, o);
}

bool FenetreProgres::verifie() {
  bool change = false;
  for (auto& f : fichiers_)
    if (signatureDe(f.chemin) != f.signature) {
      relit(f);
      change = true;
    }
  if (change)
    rafraichit();
  else
    garde();  // a file replaced by a rename is watched anew
  return change;
}

void FenetreProgres::relitTout() {
  for (auto& f : fichiers_) relit(f);
  rafraichit();
}

void FenetreProgres::garde() {
  std::vector<fs::path> chemins;
  for (const auto& f : fichiers_) chemins.push_back(f.chemin);
  surveillance_->suit(chemins);
}

void FenetreProgres::retire(int ligne) {
  if (ligne < 0 || ligne >= static_cast<int>(fichiers_.size())) return;
  const auto i = static_cast<std::size_t>(ligne);
  const QString nom = QString::fromStdString(fichiers_[i].etiquette);
  retires_.emplace_back(i, std::move(fichiers_[i]));
  fichiers_.erase(fichiers_.begin() + ligne);
  rafraichit();
  statusBar()->showMessage("« " + nom + " » retiré de la vue (le fichier reste sur le disque) ; Ctrl+Z le remet.");
  annuler_->show();
  findChild<QAction*>("annuleRetrait")->setEnabled(true);
}

bool FenetreProgres::annuleRetrait() {
  if (retires_.empty()) return false;
  auto [position, f] = std::move(retires_.back());
  retires_.pop_back();
  const QString nom = QString::fromStdString(f.etiquette);
  // Back where it was; read again, as it may have changed meanwhile.
  relit(f);
  const std::size_t ou = std::min(position, fichiers_.size());
  fichiers_.insert(fichiers_.begin() + static_cast<std::ptrdiff_t>(ou), std::move(f));
  rafraichit();
  tableFichiers_->selectRow(static_cast<int>(ou));
  statusBar()->showMessage("« " + nom + " » remis.", messageMs);
  annuler_->setVisible(!retires_.empty());
  findChild<QAction*>("annuleRetrait")->setEnabled(!retires_.empty());
  return true;
}

void FenetreProgres::renomme(int ligne, const QString& texte) {
  auto& f = fichiers_[static_cast<std::size_t>(ligne)];
  const std::string nouveau = texte.trimmed().toStdString();
  if (nouveau.empty() || nouveau == f.etiquette) return;
  f.etiquette = nouveau;
  if (reglages_) {
    QVariantMap noms = reglages_->value("etiquettes").toMap();
    noms.insert(QString::fromStdString(f.chemin.string()), QString::fromStdString(nouveau));
    reglages_->setValue("etiquettes", noms);
    reglages_->sync();
  }
  QTimer::singleShot(0, this, &FenetreProgres::rafraichit);  // not while the table is editing
}

std::vector<std::size_t> FenetreProgres::fichiersMontres() const {
  std::vector<std::size_t> montres;
  for (std::size_t i = 0; i < fichiers_.size(); ++i)
    if (!filtreApprenant_ || fichiers_[i].chemin == *filtreApprenant_) montres.push_back(i);
  return montres;
}

bool FenetreProgres::parApprenant() const { return fichiersMontres().size() > 1; }

void FenetreProgres::rafraichit() {
  garde();
  // The learner filter follows its file; a file taken out, everyone.
  std::optional<std::size_t> apprenant;
  QStringList noms;
  for (std::size_t i = 0; i < fichiers_.size(); ++i) {
    noms << QString::fromStdString(fichiers_[i].etiquette);
    if (filtreApprenant_ && fichiers_[i].chemin == *filtreApprenant_) apprenant = i;
  }
  if (!apprenant) filtreApprenant_.reset();
  barre_->apprenants(noms, apprenant);
  modele_->recharge();
  filtre_->filtre(barre_->filtre(), apprenant);

  // Date filters not in use show the span of the series, ready to narrow.
  std::optional<DateHeure> premiere, derniere;
  for (const auto& f : fichiers_)
    for (const SerieLue& s : f.lu.series) {
      if (!premiere || s.quand.cle() < premiere->cle()) premiere = s.quand;
      if (!derniere || s.quand.cle() > derniere->cle()) derniere = s.quand;
    }
  const auto date = [](const std::optional<DateHeure>& d) {
    return d ? std::optional(QDate(d->annee, d->mois, d->jour)) : std::nullopt;
  };
  barre_->etendue(date(premiere), date(derniere));
  remplitFichiers();
  remplitSynthese();
  remplitGraphiques();
  std::vector<VueConfusions::Source> sources;
  for (const auto& f : fichiers_) sources.push_back({f.chemin, f.etiquette});
  confusions_->montre(sources);

  QStringList lignes;
  for (const auto& f : fichiers_) {
    const QString nom = QString::fromStdString(f.etiquette);
    if (f.lu.erreur)
      lignes << nom + " : " + QString::fromStdString(*f.lu.erreur);
    else if (f.lu.vide)
      lignes << nom + " : le fichier ne contient encore aucune série.";
    if (f.lu.heuresIncertaines > 0)
      lignes << nom + QString(" : %1 série(s) à l'heure incertaine (matin ou après-midi illisible, marquée « ? »).")
                          .arg(f.lu.heuresIncertaines);
  }
  message_->setText(lignes.join('\n'));
  message_->setVisible(!lignes.isEmpty());
  emit affichageMisAJour();
}

void FenetreProgres::remplitFichiers() {
  const int choisi = fichierChoisi();
  remplissage_ = true;
  tableFichiers_->setRowCount(static_cast<int>(fichiers_.size()));
  for (std::size_t i = 0; i < fichiers_.size(); ++i) {
    const auto& f = fichiers_[i];
    const int r = static_cast<int>(i);
    auto* nom = celluleTexte(QString::fromStdString(f.etiquette), true);
    nom->setToolTip("Double clic ou F2 : renommer");
    tableFichiers_->setItem(r, 0, nom);
    tableFichiers_->setItem(r, 1, celluleTexte(f.lu.erreur ? "—" : entierLocal(static_cast<long long>(f.lu.series.size()))));
    tableFichiers_->setItem(r, 2, celluleTexte(f.lu.erreur ? "—" : entierLocal(static_cast<long long>(f.lu.ignorees.size()))));
    QString ordre = f.lu.erreur ? "—" : qs(nomOrdre(f.lu.ordre));
    if (!f.lu.erreur) ordre += f.lu.ordreImpose ? " (choisi)" : " (supposé)";
    tableFichiers_->setItem(r, 3, celluleTexte(ordre));
    tableFichiers_->setItem(r, 4, celluleTexte(QString::fromStdString(f.chemin.string())));
  }
  if (!fichiers_.empty())
    tableFichiers_->selectRow(choisi >= 0 && choisi < static_cast<int>(fichiers_.size()) ? choisi : 0);
  else
    emit tableFichiers_->itemSelectionChanged();
  remplissage_ = false;
}

void FenetreProgres::remplitSynthese() {
  remplitTableSynthese(*tableSynthese_, fichiers_, fichiersMontres(), filtre_->filtre());
}

void FenetreProgres::remplitGraphiques() {
  auto courbes = courbesDe(fichiers_, fichiersMontres(), filtre_->filtre());
  groupes_ = std::move(courbes.groupes);
  auto& n2 = courbes.notes;
  auto& r2 = courbes.rapidites;
  std::optional<std::size_t> avant;
  if (misEnAvant_)
    for (std::size_t g = 0; g < groupes_.size(); ++g)
      if (groupes_[g].cle == *misEnAvant_) avant = g;

  // About one point per column of pixels of the plot, shared among the groups.
  const auto largeur = static_cast<std::size_t>(std::max(200, vueNotes_->width() - 100));
  const std::size_t colonnes = std::max<std::size_t>(50, largeur / std::max<std::size_t>(1, n2.size()));
  pointsNotes_ = remplitGraphique(*graphiqueNotes_, n2, colonnes, true, "Note sur 20", 20, avant);
  pointsRapidite_ = remplitGraphique(*graphiqueRapidite_, r2, colonnes, false, "Secondes", 0, avant);

  // The empty state says why there is nothing to draw.
  std::size_t series = 0;
  for (const auto& f : fichiers_) series += f.lu.series.size();
  QString pourquoi;
  if (fichiers_.empty())
    pourquoi = "Aucun fichier ouvert.\nFichier > Ouvrir des fichiers de résultats (Ctrl+O), ou glisser des fichiers ici.";
  else if (series == 0)
    pourquoi = "Aucune série pour l'instant.\nLes séries terminées dans l'entraîneur apparaîtront ici.";
  else
    pourquoi = "Aucune série ne correspond aux filtres.\n(" + barre_->description() + ")";
  videNotes_->setText(pointsNotes_ == 0 && pointsRapidite_ > 0 ? "Aucune série notée parmi celles gardées par les filtres."
                                                               : pourquoi);
  videNotes_->setVisible(pointsNotes_ == 0);
  videRapidite_->setText(pourquoi);
  videRapidite_->setVisible(pointsRapidite_ == 0);
  remplitLegende();
}

void FenetreProgres::remplitLegende() {
  legende_->clear();
  const QFont normale = legende_->font();
  QFont grasse = normale;
  grasse.setBold(true);
  const auto avant = groupeMisEnAvant();
  for (std::size_t g = 0; g < groupes_.size(); ++g) {
    QPixmap carre(14, 14);
    carre.fill(avant && g != *avant ? couleurEstompee() : groupes_[g].couleur);
    auto* item = new QListWidgetItem(QIcon(carre), groupes_[g].nom, legende_);
    item->setToolTip(groupes_[g].nom + (avant == g ? " (mis en avant)" : ""));
    item->setFont(avant == g ? grasse : normale);
    if (avant && g != *avant) item->setForeground(legende_->palette().color(QPalette::Disabled, QPalette::Text));
  }
}

std::optional<std::size_t> FenetreProgres::groupeMisEnAvant() const {
  if (misEnAvant_)
    for (std::size_t g = 0; g < groupes_.size(); ++g)
      if (groupes_[g].cle == *misEnAvant_) return g;
  return std::nullopt;
}

void FenetreProgres::metEnAvant(std::optional<std::size_t> groupe) {
  const auto avant = misEnAvant_;
  misEnAvant_ = groupe && *groupe < groupes_.size() ? std::optional(groupes_[*groupe].cle) : std::nullopt;
  if (misEnAvant_ == avant) return;
  const int courant = legende_->currentRow();
  remplitGraphiques();
  legende_->setCurrentRow(courant, QItemSelectionModel::NoUpdate);
  emit affichageMisAJour();
}

void FenetreProgres::changeFiltre() {
  const auto apprenant = barre_->apprenant();
  filtreApprenant_ = apprenant && *apprenant < fichiers_.size() ? std::optional(fichiers_[*apprenant].chemin) : std::nullopt;
  filtre_->filtre(barre_->filtre(), apprenant);
  {
    // The confusions follow the same filters, the learner by its label.
    std::optional<std::string> qui;
    if (filtreApprenant_)
      for (const auto& f : fichiers_)
        if (f.chemin == *filtreApprenant_) qui = f.etiquette;
    confusions_->filtre({barre_->filtre(), qui});
  }
  remplitSynthese();
  remplitGraphiques();
  emit affichageMisAJour();
}

void FenetreProgres::changeOrdre() {
  const int i = fichierChoisi();
  if (i < 0) return;
  auto& f = fichiers_[static_cast<std::size_t>(i)];
  const int choix = choixOrdre_->currentIndex();
  f.ordreImpose = choix <= 0 ? std::nullopt : std::optional(ordresDate[static_cast<std::size_t>(choix - 1)]);
  relit(f);
  rafraichit();
}

int FenetreProgres::fichierChoisi() const {
  const auto lignes = tableFichiers_->selectionModel()->selectedRows();
  return lignes.isEmpty() ? -1 : lignes.front().row();
}

QWidget* FenetreProgres::montreIgnorees() {
  const int i = fichierChoisi();
  return dialogueIgnorees(this, i >= 0 ? &fichiers_[static_cast<std::size_t>(i)] : nullptr);
}

QDialog* FenetreProgres::montreRaccourcis() { return dialogueRaccourcis(*this); }

void FenetreProgres::ouvreDialogue() {
  const QString dossier = fichiers_.empty() ? QString()
                                            : QString::fromStdString(fichiers_.back().chemin.parent_path().string());
  const QStringList choisis = QFileDialog::getOpenFileNames(this, "Ouvrir des fichiers de résultats", dossier,
                                                            "Fichiers de résultats (*.txt);;Tous les fichiers (*)");
  std::vector<fs::path> chemins;
  for (const QString& c : choisis) chemins.emplace_back(c.toStdString());
  if (!chemins.empty()) ouvre(chemins);
}

void FenetreProgres::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void FenetreProgres::dropEvent(QDropEvent* e) {
  std::vector<fs::path> chemins;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) chemins.emplace_back(u.toLocalFile().toStdString());
  if (chemins.empty()) return;
  e->acceptProposedAction();
  ouvre(chemins);
}

QChartView* FenetreProgres::vueCourante() const {
  return onglets_->currentWidget() == vueRapidite_ ? vueRapidite_ : vueNotes_;
}

ContenuExport FenetreProgres::contenuExport() const {
  const bool rapidite = vueCourante() == vueRapidite_;
  const auto montres = fichiersMontres();
  QString qui = montres.size() == 1 ? QString::fromStdString(fichiers_[montres[0]].etiquette)
                                    : QString("%1 apprenants").arg(montres.size());
  if (const auto g = groupeMisEnAvant(); g && parApprenant()) qui += ", " + groupes_[*g].nom + " mis en avant";
  ContenuExport c;
  c.titre = (rapidite ? "Temps de réflexion moyen (s)" : "Note sur 20") + QString(" — ") + qui + " — " +
            barre_->description();
  if (const auto g = groupeMisEnAvant(); g && !parApprenant()) c.titre += " — " + groupes_[*g].nom + " mis en avant";
  for (const auto& g : groupes_) c.legende.emplace_back(g.nom, g.couleur);
  if (!rapidite) c.legende.emplace_back(QString("en tirets : moyenne des %1 dernières séries notées").arg(largeurMoyenne),
                                        Qt::transparent);
  return c;
}

QString FenetreProgres::nomExport(const QString& extension) const {
  const auto montres = fichiersMontres();
  const QString quoi = montres.size() == 1 ? QString::fromStdString(fichiers_[montres[0]].etiquette)
                                           : QString("classe-%1-apprenants").arg(montres.size());
  const QString vue = extension == "csv" ? "series" : vueCourante() == vueRapidite_ ? "rapidite" : "notes";
  return nomPropose(quoi, vue, extension);
}

void FenetreProgres::exporteAvecDialogue(const QString& titre, const QString& filtre, const QString& extension,
                                         bool (FenetreProgres::*exporte)(const QString&)) {
  QString dossier;
  if (!fichiers_.empty()) dossier = QString::fromStdString(fichiers_.back().chemin.parent_path().string()) + '/';
  QFileDialog dialogue(this, titre, dossier + nomExport(extension), filtre);
  dialogue.setAcceptMode(QFileDialog::AcceptSave);
  dialogue.setDefaultSuffix(extension);
  if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return;
  const QString chemin = avecExtension(dialogue.selectedFiles().front(), extension);
  signaleExport((this->*exporte)(chemin), chemin);
}

void FenetreProgres::signaleExport(bool reussi, const QString& chemin) {
  statusBar()->showMessage(reussi ? "Exporté dans " + chemin + "."
                                  : "Ne peut écrire le fichier " + chemin + " (" + raisonEchecEcriture(chemin) + ").",
                           messageMs);
}

bool FenetreProgres::exporteCsv(const QString& chemin) {
  const auto apprenants = apprenantsDe(fichiers_, fichiersMontres());
  return ecritTexte(avecExtension(chemin, "csv"), ::exportCsv(apprenants, filtre_->filtre()));
}

bool FenetreProgres::exportePng(const QString& chemin) {
  if (onglets_->currentWidget() == confusions_) return confusions_->exportePng(avecExtension(chemin, "png"));
  return ::exportePng(*vueCourante(), contenuExport(), avecExtension(chemin, "png"));
}

bool FenetreProgres::exporteSvg(const QString& chemin) {
  if (onglets_->currentWidget() == confusions_) return confusions_->exporteSvg(avecExtension(chemin, "svg"));
  return ::exporteSvg(*vueCourante(), contenuExport(), avecExtension(chemin, "svg"));
}
