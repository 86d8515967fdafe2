/*
 * Drives the main window from one list of results files, liste_. Actions that change the list or
 * how it is read (opening, removing, restoring, renaming, imposing a date order, a change seen on
 * disk) edit liste_ first and then run rafraichit(), which reloads the model and refills the
 * views. A filter change or a picked-out group leaves the files alone and refills only what
 * depends on it. The chosen learner and the picked-out group are stored as a path and a key, not
 * as positions, so they survive a list that shifts. Exports take the same selection of files and
 * filters as the views.
 */
#include "FenetreProgres.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "BarreFiltres.h"
#include "Courbes.h"
#include "Dialogues.h"
#include "ExportCsv.h"
#include "Formats.h"
#include "Graphiques.h"
#include "Legende.h"
#include "ModeleSeries.h"
#include "SurveillanceFichiers.h"
#include "Synthese.h"
#include "TableSynthese.h"
#include "VueConfusions.h"

namespace fs = std::filesystem;

// The order matters: filtre_ must exist before construitVues() gives it to the series table,
// construitMenus() creates the undo action that retire() looks up, and the closing rafraichit()
// touches nearly every widget, so it runs once they are all built.
FenetreProgres::FenetreProgres(const OptionsLecture& options, QSettings* reglages, QWidget* parent)
    : QMainWindow(parent), liste_(options, reglages) {
  setWindowTitle("Progrès — tonalités");
  setAcceptDrops(true);
  modele_ = new ModeleSeries(liste_.fichiers(), this);
  filtre_ = new FiltreSeries(*modele_, this);
  surveillance_ = new SurveillanceFichiers(this);
  // Goes through verifie() and not straight to rafraichit(), so a notification that changed no
  // file's reading does not refill the views.
  connect(surveillance_, &SurveillanceFichiers::changement, this, [this] { verifie(); });

  construitMenus();
  auto* centre = new QWidget;
  auto* colonne = new QVBoxLayout(centre);
  colonne->setContentsMargins(4, 4, 4, 4);
  colonne->addWidget(construitFichiers());
  barre_ = new BarreFiltres;
  connect(barre_, &BarreFiltres::change, this, &FenetreProgres::changeFiltre);
  colonne->addWidget(barre_);
  message_ = new QLabel;
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  message_->setAccessibleName("Messages");
  colonne->addWidget(message_);
  colonne->addWidget(construitVues(), 1);
  setCentralWidget(centre);

  // Exports and removals speak in the status bar: the views do not move.
  annuler_ = new QPushButton("Annuler le retrait");
  annuler_->setAccessibleName("Remettre le dernier fichier retiré");
  annuler_->hide();
  connect(annuler_, &QPushButton::clicked, this, &FenetreProgres::annuleRetrait);
  statusBar()->addPermanentWidget(annuler_);
  rafraichit();
  // Wide enough for the confusions table and its figures side by side, never
  // larger than the screen's available area (the layouts, filled, ask for less).
  QSize taille(1340, 800);
  // With an available area of 1280 by 720, the wished 1340 by 800 becomes 1280 by 720.
  if (const QScreen* ecran = screen()) taille = taille.boundedTo(ecran->availableGeometry().size());
  resize(taille.expandedTo(minimumSizeHint()));
}

FenetreProgres::~FenetreProgres() {
  // The views outlive the files (they are the window's children, deleted
  // after its members) and may still ask the model for sizes as they hide.
  liste_.fichiers().clear();
  // Must follow the clear: reloading is how the model learns that the list is now empty.
  modele_->recharge();
}

QListWidget* FenetreProgres::legende() const { return legende_; }
QComboBox* FenetreProgres::choixExercice() const { return barre_->choixExercice(); }
QComboBox* FenetreProgres::choixNiveau() const { return barre_->choixNiveau(); }
QComboBox* FenetreProgres::choixApprenant() const { return barre_->choixApprenant(); }

void FenetreProgres::ouvre(const std::vector<fs::path>& chemins) {
  liste_.ouvre(chemins);
  rafraichit();
}

// Both branches renew the watch, since rafraichit() begins with garde().
bool FenetreProgres::verifie() {
  const bool change = liste_.verifie();
  if (change)
    rafraichit();
  else
    garde();  // a file replaced by a rename is watched anew
  return change;
}

void FenetreProgres::relitTout() {
  liste_.relitTout();
  rafraichit();
}

// Hands over the complete list of paths, not just the difference, so it can be called again at any
// time.
void FenetreProgres::garde() { surveillance_->suit(liste_.chemins()); }

// The row is an index in liste_.fichiers(). A negative one, which fichierChoisi() gives when
// nothing is selected, is stopped before the cast would turn it into a huge index.
void FenetreProgres::retire(int ligne) {
  if (ligne < 0) return;
  const auto nom = liste_.retire(static_cast<std::size_t>(ligne));
  if (!nom) return;
  rafraichit();
  // No duration is given, unlike for the other messages: this one stays until another replaces it.
  statusBar()->showMessage("« " + QString::fromStdString(*nom) +
                           " » retiré de la vue (le fichier reste sur le disque) ; Ctrl+Z le remet.");
  annuler_->show();
  // Found by the object name set in construitMenus(); the two strings must stay equal, as the
  // result is used without a null check.
  findChild<QAction*>("annuleRetrait")->setEnabled(true);
}

// Returns false when there is nothing to bring back. Otherwise the pair holds the row and the
// label of the restored file.
bool FenetreProgres::annuleRetrait() {
  const auto remis = liste_.annuleRetrait();
  if (!remis) return false;
  rafraichit();
  // Only after rafraichit() does the table have this row again. The selection is made outside the
  // filling guard, so when it changes the row it counts as the user's and can pick the learner out
  // in the charts.
  tableFichiers_->selectRow(static_cast<int>(remis->first));
  statusBar()->showMessage("« " + QString::fromStdString(remis->second) + " » remis.", messageMs);
  annuler_->setVisible(liste_.retraitsEnAttente());
  findChild<QAction*>("annuleRetrait")->setEnabled(liste_.retraitsEnAttente());
  return true;
}

// The refresh replaces the table's cells, including the one whose change is being handled, so it
// waits for the event loop. No refresh follows when liste_ turns the label down.
void FenetreProgres::renomme(int ligne, const QString& texte) {
  if (ligne >= 0 && liste_.renomme(static_cast<std::size_t>(ligne), texte.toStdString()))
    QTimer::singleShot(0, this, &FenetreProgres::rafraichit);  // not while the table is editing
}

// Gives indices into liste_.fichiers(), good only until the list changes. With three files and no
// learner filter the result is 0, 1, 2; with the filter on the second file it is 1 alone.
std::vector<std::size_t> FenetreProgres::fichiersMontres() const {
  std::vector<std::size_t> montres;
  for (std::size_t i = 0; i < liste_.fichiers().size(); ++i)
    if (!filtreApprenant_ || liste_.fichiers()[i].chemin == *filtreApprenant_) montres.push_back(i);
  return montres;
}

// With several files on show the charts group by learner, and a group's key is then the file's
// path. A single file, whether filtered or the only one open, gives false.
bool FenetreProgres::parApprenant() const { return fichiersMontres().size() > 1; }

// Brings the whole window in line with liste_. The learner filter is settled first because the
// summary and the charts read it through fichiersMontres(); the signal comes last, when the views
// agree with each other.
void FenetreProgres::rafraichit() {
  garde();
  // The learner filter follows its file; a file taken out, everyone.
  std::optional<std::size_t> apprenant;
  QStringList noms;
  for (std::size_t i = 0; i < liste_.fichiers().size(); ++i) {
    noms << QString::fromStdString(liste_.fichiers()[i].etiquette);
    // The position is found again from the path: if the learner was at 2 and the file at 0 is
    // taken out, it becomes 1.
    if (filtreApprenant_ && liste_.fichiers()[i].chemin == *filtreApprenant_) apprenant = i;
  }
  // A filter left on a missing path would make fichiersMontres() empty and blank the views.
  if (!apprenant) filtreApprenant_.reset();
  barre_->apprenants(noms, apprenant);
  modele_->recharge();
  // Applied after the reload, so that the learner's new position is matched against the new rows.
  filtre_->filtre(barre_->filtre(), apprenant);

  // Date filters not in use show the span of the series, ready to narrow.
  std::optional<DateHeure> premiere, derniere;
  // Looks at every series and not just the ends of each file, so no order within or between files
  // is assumed. Without any series both bounds stay empty.
  for (const auto& f : liste_.fichiers())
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
  for (const auto& f : liste_.fichiers()) sources.push_back({f.chemin, f.etiquette});
  confusions_->montre(sources);

  // An error hides the remark about an empty file, but uncertain hours are tested apart, so one
  // file can add two lines.
  QStringList lignes;
  for (const auto& f : liste_.fichiers()) {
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

// Setting cells and selecting a row fire the same signals as the user's own actions. remplissage_
// stays true until the selection is made, so that a refill neither renames a learner nor changes
// the group picked out.
void FenetreProgres::remplitFichiers() {
  const int choisi = fichierChoisi();
  remplissage_ = true;
  tableFichiers_->setRowCount(static_cast<int>(liste_.fichiers().size()));
  for (std::size_t i = 0; i < liste_.fichiers().size(); ++i) {
    const auto& f = liste_.fichiers()[i];
    const int r = static_cast<int>(i);
    auto* nom = celluleTexte(QString::fromStdString(f.etiquette), true);
    nom->setToolTip("Double clic ou F2 : renommer");
    tableFichiers_->setItem(r, 0, nom);
    // A file that could not be read shows a dash, so it is not taken for one with zero series.
    tableFichiers_->setItem(r, 1, celluleTexte(f.lu.erreur ? "—" : entierLocal(static_cast<long long>(f.lu.series.size()))));
    tableFichiers_->setItem(r, 2, celluleTexte(f.lu.erreur ? "—" : entierLocal(static_cast<long long>(f.lu.ignorees.size()))));
    QString ordre = f.lu.erreur ? "—" : qs(nomOrdre(f.lu.ordre));
    if (!f.lu.erreur) ordre += f.lu.ordreImpose ? " (choisi)" : " (supposé)";
    tableFichiers_->setItem(r, 3, celluleTexte(ordre));
    tableFichiers_->setItem(r, 4, celluleTexte(QString::fromStdString(f.chemin.string())));
  }
  // The selection is kept by row number. If row 2 was chosen and two files remain, row 0 is taken.
  // With no file left there is no row to select, so the signal is sent by hand to let the buttons
  // be disabled.
  if (!liste_.fichiers().empty())
    tableFichiers_->selectRow(choisi >= 0 && choisi < static_cast<int>(liste_.fichiers().size()) ? choisi : 0);
  else
    emit tableFichiers_->itemSelectionChanged();
  remplissage_ = false;
  ajusteListeFichiers();
}

void FenetreProgres::ajusteListeFichiers() {
  // As high as its files, up to three; more scroll: the views keep the room.
  constexpr int auPlus = 3;
  const int lignes = std::clamp(static_cast<int>(liste_.fichiers().size()), 1, auPlus);
  // For example, with a 24-pixel header, 20-pixel rows and a 1-pixel frame, two files give 24 + 40
  // + 2 = 66. No file still leaves the height of one row, and five files get that of three.
  tableFichiers_->setFixedHeight(tableFichiers_->horizontalHeader()->sizeHint().height() +
                                 lignes * tableFichiers_->verticalHeader()->defaultSectionSize() +
                                 2 * tableFichiers_->frameWidth() +
                                 (tableFichiers_->horizontalScrollBar()->isVisible()
                                      ? tableFichiers_->horizontalScrollBar()->sizeHint().height()
                                      : 0));
}

void FenetreProgres::remplitSynthese() {
  remplitTableSynthese(*tableSynthese_, liste_.fichiers(), fichiersMontres(), filtre_->filtre());
}

// Rebuilds both charts, the texts for empty charts and the legend from the filtered files. The
// picked-out group is searched again by key, because its position may differ in the new groupes_.
void FenetreProgres::remplitGraphiques() {
  auto courbes = courbesDe(liste_.fichiers(), fichiersMontres(), filtre_->filtre());
  groupes_ = std::move(courbes.groupes);
  auto& n2 = courbes.notes;
  auto& r2 = courbes.rapidites;
  std::optional<std::size_t> avant;
  if (misEnAvant_)
    for (std::size_t g = 0; g < groupes_.size(); ++g)
      if (groupes_[g].cle == *misEnAvant_) avant = g;

  // About one point per column of pixels of the plot, shared among the groups.
  const auto largeur = static_cast<std::size_t>(std::max(200, vueNotes_->width() - 100));
  // A view 1000 wide leaves 900: three groups get 300 columns each, while thirty would get 30 and
  // are raised to 50. The inner maximum avoids dividing by zero when there is no curve.
  const std::size_t colonnes = std::max<std::size_t>(50, largeur / std::max<std::size_t>(1, n2.size()));
  pointsNotes_ = remplitGraphique(*graphiqueNotes_, n2, colonnes, true, "Note sur 20", 20, avant);
  pointsRapidite_ = remplitGraphique(*graphiqueRapidite_, r2, colonnes, false, "Secondes", 0, avant);

  // The empty state says why there is nothing to draw.
  std::size_t series = 0;
  // Counted before any filter, to tell files without series from filters that keep none of them.
  for (const auto& f : liste_.fichiers()) series += f.lu.series.size();
  QString pourquoi;
  if (liste_.fichiers().empty())
    pourquoi = "Aucun fichier ouvert.\nFichier > Ouvrir des fichiers de résultats (Ctrl+O), ou glisser des fichiers ici.";
  else if (series == 0)
    pourquoi = "Aucune série pour l'instant.\nLes séries terminées dans l'entraîneur apparaîtront ici.";
  else
    pourquoi = "Aucune série ne correspond aux filtres.\n(" + barre_->description() + ")";
  // Times drawn without any grade mean that the filters did keep series, but ungraded ones, so the
  // general reason would mislead.
  videNotes_->setText(pointsNotes_ == 0 && pointsRapidite_ > 0 ? "Aucune série notée parmi celles gardées par les filtres."
                                                               : pourquoi);
  videNotes_->setVisible(pointsNotes_ == 0);
  videRapidite_->setText(pourquoi);
  videRapidite_->setVisible(pointsRapidite_ == 0);
  legende_->remplit(groupes_, groupeMisEnAvant());
}

// Gives nothing when the key is absent from the current groups. misEnAvant_ itself is kept, so the
// group is picked out again once a filter brings it back.
std::optional<std::size_t> FenetreProgres::groupeMisEnAvant() const {
  if (misEnAvant_)
    for (std::size_t g = 0; g < groupes_.size(); ++g)
      if (groupes_[g].cle == *misEnAvant_) return g;
  return std::nullopt;
}

void FenetreProgres::metEnAvant(std::optional<std::size_t> groupe) {
  const auto avant = misEnAvant_;
  // A position past the end counts as none. Storing the key lets the choice survive a rebuild of
  // groupes_.
  misEnAvant_ = groupe && *groupe < groupes_.size() ? std::optional(groupes_[*groupe].cle) : std::nullopt;
  // An unchanged choice stops here, with no redraw and no signal.
  if (misEnAvant_ == avant) return;
  remplitGraphiques();
  emit affichageMisAJour();
}

// The files have not changed, so the model is not reloaded and the file table is left as it is.
void FenetreProgres::changeFiltre() {
  const auto apprenant = barre_->apprenant();
  filtreApprenant_ = apprenant && *apprenant < liste_.fichiers().size() ? std::optional(liste_.fichiers()[*apprenant].chemin) : std::nullopt;
  filtre_->filtre(barre_->filtre(), apprenant);
  {
    // The confusions follow the same filters, the learner by its label.
    std::optional<std::string> qui;
    if (filtreApprenant_)
      for (const auto& f : liste_.fichiers())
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
  const int choix = choixOrdre_->currentIndex();
  // Entry 0 is the automatic choice, so the orders are shifted by one: entry 2 stands for
  // ordresDate[1].
  liste_.imposeOrdre(static_cast<std::size_t>(i),
                     choix <= 0 ? std::nullopt : std::optional(ordresDate[static_cast<std::size_t>(choix - 1)]));
  rafraichit();
}

// Callers use the row as an index into liste_.fichiers(). That holds because the file table is
// filled in list order and sorting is not enabled on it.
int FenetreProgres::fichierChoisi() const {
  const auto lignes = tableFichiers_->selectionModel()->selectedRows();
  return lignes.isEmpty() ? -1 : lignes.front().row();
}

QWidget* FenetreProgres::montreIgnorees() {
  const int i = fichierChoisi();
  return dialogueIgnorees(this, i >= 0 ? &liste_.fichiers()[static_cast<std::size_t>(i)] : nullptr);
}

QDialog* FenetreProgres::montreRaccourcis() { return dialogueRaccourcis(*this); }

// Starts in the folder of the last file in the list. Cancelling gives no paths and leaves the
// window untouched.
void FenetreProgres::ouvreDialogue() {
  const QString dossier = liste_.fichiers().empty() ? QString()
                                            : QString::fromStdString(liste_.fichiers().back().chemin.parent_path().string());
  const QStringList choisis = QFileDialog::getOpenFileNames(this, "Ouvrir des fichiers de résultats", dossier,
                                                            "Fichiers de résultats (*.txt);;Tous les fichiers (*)");
  std::vector<fs::path> chemins;
  for (const QString& c : choisis) chemins.emplace_back(c.toStdString());
  if (!chemins.empty()) ouvre(chemins);
}

void FenetreProgres::dragEnterEvent(QDragEnterEvent* e) {
  // Any URL is welcome at this stage; dropEvent() keeps the local files and ignores a drop that
  // has none.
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

// Any tab other than the reflection times gives the grades chart, so exporting an image from the
// series table writes the grades.
QChartView* FenetreProgres::vueCourante() const {
  return onglets_->currentWidget() == vueRapidite_ ? vueRapidite_ : vueNotes_;
}

// The index in misEnAvant refers to the groupes copied beside it; the two must be taken together.
Montre FenetreProgres::montre() const {
  Montre m;
  for (std::size_t i : fichiersMontres()) m.apprenants.push_back(liste_.fichiers()[i].etiquette);
  m.rapidite = vueCourante() == vueRapidite_;
  m.filtres = barre_->description();
  m.groupes = groupes_;
  m.misEnAvant = groupeMisEnAvant();
  return m;
}

// The leading :: reaches the free function of Exports.h, which the member of the same name would
// otherwise hide.
ContenuExport FenetreProgres::contenuExport() const { return ::contenuExport(montre()); }

QString FenetreProgres::nomExport(const QString& extension) const { return ::nomExport(montre(), extension); }

// exporte is the member that does the writing, called on this window with the chosen path.
void FenetreProgres::exporteAvecDialogue(const QString& titre, const QString& filtre, const QString& extension,
                                         bool (FenetreProgres::*exporte)(const QString&)) {
  QString dossier;
  if (!liste_.fichiers().empty()) dossier = QString::fromStdString(liste_.fichiers().back().chemin.parent_path().string()) + '/';
  QFileDialog dialogue(this, titre, dossier + nomExport(extension), filtre);
  dialogue.setAcceptMode(QFileDialog::AcceptSave);
  dialogue.setDefaultSuffix(extension);
  if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return;
  // Completed here so that the status message names the file really written. The export method
  // completes it again, which leaves a name that already has its extension as it is.
  const QString chemin = avecExtension(dialogue.selectedFiles().front(), extension);
  signaleExport((this->*exporte)(chemin), chemin);
}

// The reason for a failure is looked up only when there was one.
void FenetreProgres::signaleExport(bool reussi, const QString& chemin) {
  statusBar()->showMessage(reussi ? "Exporté dans " + chemin + "."
                                  : "Ne peut écrire le fichier " + chemin + " (" + raisonEchecEcriture(chemin) + ").",
                           messageMs);
}

// Takes the learners on show and passes on the other filters, whatever tab is open. The series
// come from liste_, so a sort clicked in the table is not passed along.
bool FenetreProgres::exporteCsv(const QString& chemin) {
  std::vector<SeriesApprenant> apprenants;
  for (std::size_t i : fichiersMontres()) apprenants.push_back({liste_.fichiers()[i].etiquette, liste_.fichiers()[i].lu.series});
  return ecritTexte(avecExtension(chemin, "csv"), ::exportCsv(apprenants, filtre_->filtre()));
}

bool FenetreProgres::exportePng(const QString& chemin) {
  // The confusions tab is no QChartView and writes its own image; it has to be caught before
  // vueCourante(), which would answer with the grades chart.
  if (onglets_->currentWidget() == confusions_) return confusions_->exportePng(avecExtension(chemin, "png"));
  return ::exportePng(*vueCourante(), contenuExport(), avecExtension(chemin, "png"));
}

bool FenetreProgres::exporteSvg(const QString& chemin) {
  if (onglets_->currentWidget() == confusions_) return confusions_->exporteSvg(avecExtension(chemin, "svg"));
  return ::exporteSvg(*vueCourante(), contenuExport(), avecExtension(chemin, "svg"));
}
