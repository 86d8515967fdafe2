#include "FenetreProgres.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "Etiquette.h"
#include "Exercices.h"
#include "ExportCsv.h"
#include "Graphiques.h"
#include "Journal.h"
#include "ModeleSeries.h"
#include "VueConfusions.h"
#include "Synthese.h"

namespace fs = std::filesystem;

namespace {

constexpr int attenteMs = 150;  // after the last change seen, well within a second

QString qs(std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }

QString nombre(std::optional<double> v, int decimales, double facteur = 1) {
  return v ? QLocale().toString(*v * facteur, 'f', decimales) : QStringLiteral("—");
}

// Milliseconds since 1970 of a local date and time, for the date axis. The
// offset from UTC is looked up once per day: asking the time zone for every
// point costs more than drawing it.
class HeureAxe {
 public:
  double ms(const DateHeure& d) {
    const std::int64_t jour = d.cle() / 86400;
    if (jour != jour_) {
      jour_ = jour;
      decalage_ = QDateTime(QDate(d.annee, d.mois, d.jour), QTime(12, 0)).offsetFromUtc();
    }
    return static_cast<double>((d.cle() - decalage_) * 1000);
  }

 private:
  std::int64_t jour_ = INT64_MIN;
  int decalage_ = 0;
};

std::int64_t cleDe(const QDate& d, bool finDeJournee) {
  return DateHeure{d.year(), d.month(), d.day(), finDeJournee ? 23 : 0, finDeJournee ? 59 : 0, finDeJournee ? 60 : 0}
      .cle();
}

QTableWidgetItem* cellule(const QString& texte, bool modifiable = false) {
  auto* c = new QTableWidgetItem(texte);
  if (!modifiable) c->setFlags(c->flags() & ~Qt::ItemIsEditable);
  return c;
}

void nomme(QWidget* w, const QString& nom, const QString& description = {}) {
  w->setAccessibleName(nom);
  if (!description.isEmpty()) w->setAccessibleDescription(description);
}

QChartView* vueGraphique(QChart*& graphique, const QString& titre, const QString& nom) {
  graphique = new QChart;
  graphique->setTitle(titre);
  graphique->setAnimationOptions(QChart::NoAnimation);
  graphique->legend()->setAlignment(Qt::AlignBottom);
  auto* vue = new QChartView(graphique);
  vue->setRenderHint(QPainter::Antialiasing);
  vue->setMinimumSize(320, 240);
  vue->setFocusPolicy(Qt::StrongFocus);
  nomme(vue, nom, "Graphique ; l'onglet Séries en donne toutes les valeurs dans une table.");
  return vue;
}

}  // namespace

FenetreProgres::FenetreProgres(const OptionsLecture& options, QWidget* parent)
    : QMainWindow(parent), options_(options) {
  setWindowTitle("Progrès — tonalités");
  setAcceptDrops(true);
  modele_ = new ModeleSeries(fichiers_, this);
  filtre_ = new FiltreSeries(*modele_, this);
  surveillance_ = new QFileSystemWatcher(this);
  attente_.setSingleShot(true);
  attente_.setInterval(attenteMs);
  connect(&attente_, &QTimer::timeout, this, [this] { verifie(); });
  connect(surveillance_, &QFileSystemWatcher::directoryChanged, this, [this] { attente_.start(); });
  connect(surveillance_, &QFileSystemWatcher::fileChanged, this, [this] { attente_.start(); });

  construitMenus();
  auto* centre = new QWidget;
  auto* colonne = new QVBoxLayout(centre);
  colonne->addWidget(construitFichiers());
  colonne->addWidget(construitFiltres());
  message_ = new QLabel;
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  nomme(message_, "Messages");
  colonne->addWidget(message_);

  onglets_ = new QTabWidget;
  nomme(onglets_, "Vues");
  vueNotes_ = vueGraphique(graphiqueNotes_, QString("Note sur 20 (en tirets : moyenne des %1 dernières séries notées)").arg(largeurMoyenne),
                           "Graphique des notes sur 20");
  vueRapidite_ = vueGraphique(graphiqueRapidite_, "Temps de réflexion moyen", "Graphique du temps de réflexion");
  tableSeries_ = new QTableView;
  tableSeries_->setModel(filtre_);
  // Shown in the order of the files (the order the series ended) until a
  // column title is clicked: no sort of every series at each reading.
  tableSeries_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  tableSeries_->setSortingEnabled(true);
  tableSeries_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableSeries_->verticalHeader()->setDefaultSectionSize(tableSeries_->fontMetrics().height() + 6);
  tableSeries_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  tableSeries_->horizontalHeader()->setStretchLastSection(true);
  nomme(tableSeries_, "Table des séries", "Une ligne par série ; cliquer un titre de colonne la trie.");
  tableSynthese_ = new QTableWidget;
  nomme(tableSynthese_, "Synthèse par apprenant, exercice et niveau");
  tableSynthese_->setSortingEnabled(true);
  onglets_->addTab(vueNotes_, "&Notes");
  onglets_->addTab(vueRapidite_, "Ra&pidité");
  onglets_->addTab(tableSeries_, "&Séries");
  onglets_->addTab(tableSynthese_, "S&ynthèse");
  confusions_ = new VueConfusions;
  onglets_->addTab(confusions_, "&Confusions");
  colonne->addWidget(onglets_, 1);
  setCentralWidget(centre);
  resize(1000, 760);
}

FenetreProgres::~FenetreProgres() = default;

void FenetreProgres::construitMenus() {
  QMenu* menu = menuBar()->addMenu("&Fichier");
  QAction* ouvrir = menu->addAction("&Ouvrir des fichiers de résultats…", this, &FenetreProgres::ouvreDialogue);
  ouvrir->setShortcut(QKeySequence::Open);
  menu->addSeparator();
  menu->addAction("Exporter les séries en &CSV…", this, [this] {
        exporteAvecDialogue("Exporter les séries", "CSV (*.csv)", &FenetreProgres::exporteCsv);
      })->setShortcut(QKeySequence("Ctrl+E"));
  menu->addAction("Exporter le graphique en &PNG…", this, [this] {
    exporteAvecDialogue("Exporter le graphique", "Image PNG (*.png)", &FenetreProgres::exportePng);
  });
  menu->addAction("Exporter le graphique en &SVG…", this, [this] {
    exporteAvecDialogue("Exporter le graphique", "Image SVG (*.svg)", &FenetreProgres::exporteSvg);
  });
  menu->addSeparator();
  menu->addAction("&Quitter", this, &QWidget::close)->setShortcut(QKeySequence::Quit);
}

QWidget* FenetreProgres::construitFichiers() {
  auto* boite = new QGroupBox("Fichiers de résultats (un par apprenant)");
  auto* colonne = new QVBoxLayout(boite);
  tableFichiers_ = new QTableWidget(0, 5);
  tableFichiers_->setHorizontalHeaderLabels({"Apprenant", "Séries", "Lignes ignorées", "Dates lues en", "Fichier"});
  tableFichiers_->horizontalHeader()->setStretchLastSection(true);
  tableFichiers_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableFichiers_->setSelectionMode(QAbstractItemView::SingleSelection);
  tableFichiers_->setMaximumHeight(tableFichiers_->fontMetrics().height() * 8);
  nomme(tableFichiers_, "Fichiers ouverts",
        "Le nom de l'apprenant se modifie dans la première colonne (F2).");
  colonne->addWidget(tableFichiers_);
  connect(tableFichiers_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* c) {
    if (remplissage_ || c->column() != 0) return;
    auto& f = fichiers_[static_cast<std::size_t>(c->row())];
    const std::string nouveau = c->text().trimmed().toStdString();
    if (nouveau.empty() || nouveau == f.etiquette) return;
    f.etiquette = nouveau;
    QTimer::singleShot(0, this, &FenetreProgres::rafraichit);  // not while the table is editing
  });

  auto* ligne = new QHBoxLayout;
  auto* etiquetteOrdre = new QLabel("&Ordre des dates :");
  choixOrdre_ = new QComboBox;
  choixOrdre_->addItem("Automatique");
  for (OrdreDate o : ordresDate) choixOrdre_->addItem(qs(nomOrdre(o)));
  etiquetteOrdre->setBuddy(choixOrdre_);
  nomme(choixOrdre_, "Ordre des dates du fichier choisi");
  connect(choixOrdre_, &QComboBox::activated, this, &FenetreProgres::changeOrdre);
  connect(tableFichiers_, &QTableWidget::itemSelectionChanged, this, [this] {
    const int i = fichierChoisi();
    choixOrdre_->setEnabled(i >= 0);
    boutonIgnorees_->setEnabled(i >= 0 && !fichiers_[static_cast<std::size_t>(i)].lu.ignorees.empty());
    if (i < 0) return;
    const auto& f = fichiers_[static_cast<std::size_t>(i)];
    choixOrdre_->setCurrentIndex(
        f.ordreImpose ? 1 + static_cast<int>(std::find(ordresDate.begin(), ordresDate.end(), *f.ordreImpose) -
                                             ordresDate.begin())
                      : 0);
    choixOrdre_->setItemText(0, "Automatique (" + qs(nomOrdre(f.lu.ordre)) + ")");
  });
  boutonIgnorees_ = new QPushButton("Lignes &ignorées…");
  nomme(boutonIgnorees_, "Lignes ignorées du fichier choisi");
  boutonIgnorees_->setEnabled(false);
  connect(boutonIgnorees_, &QPushButton::clicked, this, [this] { montreIgnorees()->show(); });
  auto* ajouter = new QPushButton("&Ajouter des fichiers…");
  nomme(ajouter, "Ajouter des fichiers de résultats");
  connect(ajouter, &QPushButton::clicked, this, &FenetreProgres::ouvreDialogue);
  auto* retirer = new QPushButton("&Retirer");
  nomme(retirer, "Retirer le fichier choisi");
  connect(retirer, &QPushButton::clicked, this, [this] {
    const int i = fichierChoisi();
    if (i < 0) return;
    fichiers_.erase(fichiers_.begin() + i);
    surveille();
    rafraichit();
  });
  ligne->addWidget(etiquetteOrdre);
  ligne->addWidget(choixOrdre_);
  ligne->addWidget(boutonIgnorees_);
  ligne->addStretch(1);
  ligne->addWidget(ajouter);
  ligne->addWidget(retirer);
  colonne->addLayout(ligne);
  return boite;
}

QWidget* FenetreProgres::construitFiltres() {
  auto* boite = new QGroupBox("Filtres");
  auto* ligne = new QHBoxLayout(boite);
  auto* etiquetteExercice = new QLabel("E&xercice :");
  choixExercice_ = new QComboBox;
  choixExercice_->addItem("Tous", 0);
  for (const Exercice& e : exercices()) choixExercice_->addItem(qs(e.libelle), e.numero);
  etiquetteExercice->setBuddy(choixExercice_);
  nomme(choixExercice_, "Filtre par exercice");
  auto* etiquetteNiveau = new QLabel("Ni&veau :");
  choixNiveau_ = new QComboBox;
  choixNiveau_->addItem("Tous", 0);
  for (const Niveau& n : niveaux()) choixNiveau_->addItem(qs(n.libelle), n.numero);
  etiquetteNiveau->setBuddy(choixNiveau_);
  nomme(choixNiveau_, "Filtre par niveau");
  depuisActif_ = new QCheckBox("&Depuis le");
  depuis_ = new QDateEdit;
  jusquaActif_ = new QCheckBox("&Jusqu'au");
  jusqua_ = new QDateEdit;
  for (QDateEdit* d : {depuis_, jusqua_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
  }
  nomme(depuisActif_, "Filtrer depuis une date");
  nomme(depuis_, "Première date gardée");
  nomme(jusquaActif_, "Filtrer jusqu'à une date");
  nomme(jusqua_, "Dernière date gardée");
  connect(choixExercice_, &QComboBox::currentIndexChanged, this, &FenetreProgres::changeFiltre);
  connect(choixNiveau_, &QComboBox::currentIndexChanged, this, &FenetreProgres::changeFiltre);
  connect(depuisActif_, &QCheckBox::toggled, this, &FenetreProgres::changeFiltre);
  connect(jusquaActif_, &QCheckBox::toggled, this, &FenetreProgres::changeFiltre);
  connect(depuis_, &QDateEdit::dateChanged, this, &FenetreProgres::changeFiltre);
  connect(jusqua_, &QDateEdit::dateChanged, this, &FenetreProgres::changeFiltre);
  ligne->addWidget(etiquetteExercice);
  ligne->addWidget(choixExercice_);
  ligne->addWidget(etiquetteNiveau);
  ligne->addWidget(choixNiveau_);
  ligne->addWidget(depuisActif_);
  ligne->addWidget(depuis_);
  ligne->addWidget(jusquaActif_);
  ligne->addWidget(jusqua_);
  ligne->addStretch(1);
  return boite;
}

void FenetreProgres::ouvre(const std::vector<fs::path>& chemins) {
  std::set<fs::path> deja;
  for (const auto& f : fichiers_) deja.insert(f.chemin);
  std::vector<fs::path> tous;
  for (const auto& f : fichiers_) tous.push_back(f.chemin);
  for (const auto& c : chemins) {
    std::error_code ec;
    const fs::path absolu = fs::absolute(c, ec).lexically_normal();
    if (ec) continue;
    if (!deja.insert(absolu).second) continue;
    tous.push_back(absolu);
    FichierOuvert f;
    f.chemin = absolu;
    relit(f);
    fichiers_.push_back(std::move(f));
  }
  // New files get their labels; the ones the user edited stay.
  const auto noms = etiquettes(tous);
  for (std::size_t i = 0; i < fichiers_.size(); ++i)
    if (fichiers_[i].etiquette.empty()) fichiers_[i].etiquette = noms[i];
  surveille();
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
  surveille();  // a file replaced by a rename is watched anew
  if (change) rafraichit();
  return change;
}

void FenetreProgres::surveille() {
  // The file and its folder; a folder not there yet (no series ever ended)
  // is watched through the nearest folder above it that is.
  QStringList chemins;
  for (const auto& f : fichiers_) {
    chemins << QString::fromStdString(f.chemin.string());
    fs::path dossier = f.chemin.parent_path();
    std::error_code ec;
    while (!dossier.empty() && dossier != dossier.root_path() && !fs::is_directory(dossier, ec))
      dossier = dossier.parent_path();
    chemins << QString::fromStdString(dossier.string());
  }
  chemins.removeDuplicates();
  QStringList enTrop;
  for (const QString& c : surveillance_->files() + surveillance_->directories())
    if (!chemins.contains(c)) enTrop << c;
  if (!enTrop.isEmpty()) surveillance_->removePaths(enTrop);
  QStringList nouveaux;
  const QStringList suivis = surveillance_->files() + surveillance_->directories();
  for (const QString& c : chemins)
    if (!suivis.contains(c) && QFileInfo::exists(c)) nouveaux << c;
  if (!nouveaux.isEmpty()) surveillance_->addPaths(nouveaux);
}

void FenetreProgres::rafraichit() {
  modele_->recharge();
  // Date filters not in use show the span of the series, ready to narrow.
  std::optional<DateHeure> premiere, derniere;
  for (const auto& f : fichiers_)
    for (const SerieLue& s : f.lu.series) {
      if (!premiere || s.quand.cle() < premiere->cle()) premiere = s.quand;
      if (!derniere || s.quand.cle() > derniere->cle()) derniere = s.quand;
    }
  if (premiere) {
    const QSignalBlocker b1(depuis_), b2(jusqua_);
    if (!depuisActif_->isChecked()) depuis_->setDate(QDate(premiere->annee, premiere->mois, premiere->jour));
    if (!jusquaActif_->isChecked()) jusqua_->setDate(QDate(derniere->annee, derniere->mois, derniere->jour));
  }
  remplitFichiers();
  remplitSynthese();
  remplitGraphiques();
  std::vector<VueConfusions::Source> sources;
  for (const auto& f : fichiers_) sources.push_back({f.chemin, f.etiquette});
  confusions_->montre(sources);

  QStringList lignes;
  std::size_t series = 0;
  for (const auto& f : fichiers_) {
    series += f.lu.series.size();
    const QString nom = QString::fromStdString(f.etiquette);
    if (f.lu.erreur)
      lignes << nom + " : " + QString::fromStdString(*f.lu.erreur);
    else if (f.lu.vide)
      lignes << nom + " : le fichier ne contient encore aucune série.";
    if (f.lu.heuresIncertaines > 0)
      lignes << nom + QString(" : %1 série(s) à l'heure incertaine (matin ou après-midi illisible, marquée « ? »).")
                          .arg(f.lu.heuresIncertaines);
  }
  if (fichiers_.empty()) lignes << "Aucun fichier ouvert : Fichier > Ouvrir, ou glisser des fichiers ici.";
  else if (series == 0 && lignes.isEmpty()) lignes << "Aucune série lisible.";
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
    tableFichiers_->setItem(r, 0, cellule(QString::fromStdString(f.etiquette), true));
    tableFichiers_->setItem(r, 1, cellule(f.lu.erreur ? "—" : QString::number(f.lu.series.size())));
    tableFichiers_->setItem(r, 2, cellule(f.lu.erreur ? "—" : QString::number(f.lu.ignorees.size())));
    QString ordre = f.lu.erreur ? "—" : qs(nomOrdre(f.lu.ordre));
    if (!f.lu.erreur) ordre += f.lu.ordreImpose ? " (choisi)" : " (supposé)";
    tableFichiers_->setItem(r, 3, cellule(ordre));
    tableFichiers_->setItem(r, 4, cellule(QString::fromStdString(f.chemin.string())));
  }
  tableFichiers_->resizeColumnsToContents();
  remplissage_ = false;
  if (!fichiers_.empty())
    tableFichiers_->selectRow(choisi >= 0 && choisi < static_cast<int>(fichiers_.size()) ? choisi : 0);
  else
    emit tableFichiers_->itemSelectionChanged();
}

namespace {
std::vector<SeriesApprenant> apprenantsDe(const std::vector<FichierOuvert>& fichiers) {
  std::vector<SeriesApprenant> a;
  for (const auto& f : fichiers) a.push_back({f.etiquette, f.lu.series});
  return a;
}
}  // namespace

void FenetreProgres::remplitSynthese() {
  const auto apprenants = apprenantsDe(fichiers_);
  const auto groupes = synthese(apprenants, filtre_->filtre());
  const QStringList titres = {"Apprenant",         "Exercice",       "Niveau",          "Séries",
                              "Questions",         "Justes / réponses", "Abandons",     "Note du groupe /20",
                              "Meilleure note",    "Réflexion moyenne (s)", "Tendance (5 dernières / 5 d'avant)"};
  tableSynthese_->setSortingEnabled(false);
  tableSynthese_->clear();
  tableSynthese_->setColumnCount(static_cast<int>(titres.size()));
  tableSynthese_->setHorizontalHeaderLabels(titres);
  tableSynthese_->setRowCount(static_cast<int>(groupes.size()));
  for (std::size_t i = 0; i < groupes.size(); ++i) {
    const Groupe& g = groupes[i];
    const int r = static_cast<int>(i);
    QString tendance = QString("pas encore (%1 série(s) notée(s) sur %2)").arg(g.seriesNotees).arg(2 * seriesParTendance);
    if (const auto t = g.tendance())
      tendance = QString("%1%2 (%3 contre %4)")
                     .arg(*t >= 0 ? "+" : "")
                     .arg(nombre(t, 2), nombre(g.moyenneRecente, 2), nombre(g.moyennePrecedente, 2));
    const QString cellules[] = {QString::fromStdString(g.apprenant),
                                qs(exercice(g.exercice).libelle),
                                qs(niveau(g.niveau).libelle),
                                QString::number(g.series),
                                QString::number(g.questions),
                                nombre(g.justesParReponses, 1, 100) + (g.justesParReponses ? " %" : ""),
                                nombre(g.tauxAbandon, 1, 100) + (g.tauxAbandon ? " %" : ""),
                                nombre(g.note, 2),
                                nombre(g.meilleureNote, 2),
                                nombre(g.rapidite, 2),
                                tendance};
    for (int c = 0; c < static_cast<int>(std::size(cellules)); ++c)
      tableSynthese_->setItem(r, c, cellule(cellules[c]));
  }
  tableSynthese_->resizeColumnsToContents();
  tableSynthese_->setSortingEnabled(true);
}

void FenetreProgres::remplitGraphiques() {
  // One group per exercise and level for one learner; one per learner for several.
  const bool parApprenant = fichiers_.size() > 1;
  std::map<std::pair<std::size_t, int>, std::size_t> indices;
  std::vector<CourbeGroupe> notes, rapidites;
  const Filtre& filtre = filtre_->filtre();
  HeureAxe axe;
  for (std::size_t f = 0; f < fichiers_.size(); ++f)
    for (const SerieLue& s : fichiers_[f].lu.series) {
      if (!filtre.garde(s)) continue;
      const auto cle = parApprenant ? std::pair{f, 0} : std::pair{std::size_t{0}, s.exercice * 10 + s.niveau};
      auto [it, nouveau] = indices.try_emplace(cle, notes.size());
      if (nouveau) {
        const QString nom = parApprenant ? QString::fromStdString(fichiers_[f].etiquette)
                                         : qs(exercice(s.exercice).libelle) + ", " + qs(niveau(s.niveau).libelle);
        notes.push_back({nom, couleurGroupe(notes.size()), {}});
        rapidites.push_back({nom, notes.back().couleur, {}});
      }
      const double x = axe.ms(s.quand);
      notes[it->second].points.push_back({x, s.note ? *s.note : std::nan("")});
      rapidites[it->second].points.push_back({x, s.rapidite ? *s.rapidite : std::nan("")});
    }
  // About one point per column of pixels of the plot, shared among the groups.
  const auto largeur = static_cast<std::size_t>(std::max(200, vueNotes_->width() - 100));
  const std::size_t colonnes = std::max<std::size_t>(50, largeur / std::max<std::size_t>(1, notes.size()));
  pointsNotes_ = remplitGraphique(*graphiqueNotes_, notes, colonnes, true, "Note sur 20", 20);
  pointsRapidite_ = remplitGraphique(*graphiqueRapidite_, rapidites, colonnes, false, "Secondes", 0);
}

void FenetreProgres::changeFiltre() {
  Filtre f;
  if (const int e = choixExercice_->currentData().toInt(); e > 0) f.exercice = e;
  if (const int n = choixNiveau_->currentData().toInt(); n > 0) f.niveau = n;
  if (depuisActif_->isChecked()) f.debut = cleDe(depuis_->date(), false);
  if (jusquaActif_->isChecked()) f.fin = cleDe(jusqua_->date(), true);
  filtre_->filtre(f);
  confusions_->filtre({f, {}});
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
  auto* dialogue = new QDialog(this);
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  auto* colonne = new QVBoxLayout(dialogue);
  auto* table = new QTableWidget(0, 3);
  table->setHorizontalHeaderLabels({"Ligne", "Raison", "Texte"});
  table->horizontalHeader()->setStretchLastSection(true);
  nomme(table, "Lignes ignorées");
  if (i >= 0) {
    const auto& f = fichiers_[static_cast<std::size_t>(i)];
    dialogue->setWindowTitle("Lignes ignorées — " + QString::fromStdString(f.etiquette));
    table->setRowCount(static_cast<int>(f.lu.ignorees.size()));
    for (std::size_t k = 0; k < f.lu.ignorees.size(); ++k) {
      const auto& l = f.lu.ignorees[k];
      table->setItem(static_cast<int>(k), 0, cellule(QString::number(l.numero)));
      table->setItem(static_cast<int>(k), 1, cellule(QString::fromStdString(l.raison)));
      table->setItem(static_cast<int>(k), 2, cellule(QString::fromStdString(l.texte)));
    }
  }
  table->resizeColumnsToContents();
  colonne->addWidget(table);
  auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(boutons, &QDialogButtonBox::rejected, dialogue, &QDialog::close);
  colonne->addWidget(boutons);
  dialogue->resize(800, 400);
  return dialogue;
}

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

void FenetreProgres::exporteAvecDialogue(const QString& titre, const QString& filtre,
                                         bool (FenetreProgres::*exporte)(const QString&)) {
  const QString chemin = QFileDialog::getSaveFileName(this, titre, QString(), filtre);
  if (chemin.isEmpty()) return;
  if ((this->*exporte)(chemin))
    message_->setText("Exporté dans " + chemin + ".");
  else
    message_->setText("Ne peut écrire le fichier " + chemin + ".");
  message_->setVisible(true);
}

bool FenetreProgres::exporteCsv(const QString& chemin) {
  const auto apprenants = apprenantsDe(fichiers_);
  const std::string texte = ::exportCsv(apprenants, filtre_->filtre());
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(texte.data(), static_cast<qint64>(texte.size()));
  return f.commit();
}

bool FenetreProgres::exportePng(const QString& chemin) {
  if (onglets_->currentWidget() == confusions_) return confusions_->exportePng(chemin);
  return vueCourante()->grab().save(chemin, "PNG");
}

bool FenetreProgres::exporteSvg(const QString& chemin) {
  if (onglets_->currentWidget() == confusions_) return confusions_->exporteSvg(chemin);
  QChartView* vue = vueCourante();
  QSvgGenerator svg;
  svg.setFileName(chemin);
  svg.setSize(vue->size());
  svg.setViewBox(QRect(QPoint(0, 0), vue->size()));
  svg.setTitle(vue->chart()->title());
  svg.setDescription(vue->accessibleName());
  QPainter peintre;
  if (!peintre.begin(&svg)) return false;
  vue->render(&peintre);
  return peintre.end() && QFileInfo(chemin).size() > 0;
}

namespace {
// An error escaping an event handler is written to the journal and shown in
// the window's message line; the program goes on.
class ApplicationProgres : public QApplication {
 public:
  ApplicationProgres(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* destinataire, QEvent* evenement) override {
    try {
      return QApplication::notify(destinataire, evenement);
    } catch (const std::exception& e) {
      signale(e.what());
    } catch (...) {
      signale("erreur inconnue");
    }
    return false;
  }

 private:
  static void signale(const std::string& quoi) {
    journal("erreur : " + quoi);
    for (QWidget* w : topLevelWidgets())
      if (auto* f = qobject_cast<FenetreProgres*>(w)) {
        f->message()->setText("Erreur : " + QString::fromStdString(quoi));
        f->message()->setVisible(true);
      }
  }
};
}  // namespace

int lanceFenetreProgres(int argc, char** argv, const std::vector<fs::path>& fichiers, Systeme& s,
                        std::optional<OrdreDate> ordreRegion) {
  ApplicationProgres app(argc, argv);
  QApplication::setApplicationName("tonalites-progres");
  QApplication::setApplicationDisplayName("Progrès — tonalités");
  QApplication::setDesktopFileName("fr.tonalites.Progres");
  FenetreProgres fenetre(optionsDuSysteme(s, ordreRegion));
  fenetre.show();
  fenetre.ouvre(fichiers);
  return QApplication::exec();
}
