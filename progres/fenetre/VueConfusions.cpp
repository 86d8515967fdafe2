/*
 * Shows which keys are mistaken for which, with figures by learner and by key and the questions
 * behind a cell. montre and filtre store what is wanted and call demande, which hands a request to
 * calcul_; when pret comes, recoit takes the result and refills the whole view from resultat_. The
 * watcher leads to verifie, which asks for a new count only if a journal differs from the one last
 * read. While a count runs, the old figures stay but the questions cannot be listed, and a check
 * that comes then is put off until the result is in.
 */
#include "VueConfusions.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "Formats.h"
#include "GrilleConfusions.h"
#include "ModeleConfusions.h"
#include "SurveillanceFichiers.h"
#include "Tonalites.h"

namespace fs = std::filesystem;

namespace {
// A dash means there is nothing to divide by, which is not the same as 0 %.
QString pourcent(std::optional<double> v) {
  return v ? QString::number(std::lround(*v * 100)) + " %" : QString("—");
}

QTableWidgetItem* cellule(const QString& texte, Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter) {
  auto* c = new QTableWidgetItem(texte);
  c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  c->setTextAlignment(a);
  return c;
}

// Without a description the widget's own is left as it is.
void nomme(QWidget* w, const QString& nom, const QString& description = {}) {
  w->setAccessibleName(nom);
  if (!description.isEmpty()) w->setAccessibleDescription(description);
}

// Made without a parent: the splitter it is added to takes ownership. Tab moves on to the next
// widget instead of going through the cells, so the keyboard does not get held in a table that is
// only read.
QTableWidget* tableCompacte(int colonnes, const QString& nom) {
  auto* t = new QTableWidget(0, colonnes);
  nomme(t, nom);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setTabKeyNavigation(false);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
  return t;
}
}  // namespace

VueConfusions::VueConfusions(QWidget* parent) : QWidget(parent) {
  calcul_ = new CalculConfusions(this);
  connect(calcul_, &CalculConfusions::pret, this, &VueConfusions::recoit);
  surveillance_ = new SurveillanceFichiers(this);
  connect(surveillance_, &SurveillanceFichiers::changement, this, [this] { verifie(); });

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(4, 4, 4, 4);
  message_ = new QLabel;
  message_->setWordWrap(true);
  nomme(message_, "Messages des confusions");
  colonne->addWidget(message_);
  enParts_ = new QCheckBox("Parts de chaque ligne (%)");
  enParts_->setToolTip("Chaque case en pour cent de sa ligne au lieu du nombre de réponses");
  etat_ = new QLabel("Calcul…");
  nomme(etat_, "État du calcul des confusions");
  etat_->hide();

  modele_ = new ModeleConfusions(this);
  grille_ = new GrilleConfusions;
  grille_->setModel(modele_);
  grille_->ajuste();
  nomme(grille_, "Confusions : tons demandés en lignes, tons répondus en colonnes",
        "Chaque case compte les réponses ; sa couleur est sa part de la ligne. La diagonale, en vert, compte les "
        "bonnes réponses. Cliquer une case, ou Entrée, liste ses questions.");
  // The grid is adjusted again because counts and percentages do not have the same width.
  connect(enParts_, &QCheckBox::toggled, this, [this](bool parts) {
    modele_->enParts(parts);
    grille_->ajuste();
  });
  // The mouse and the Enter key lead to the same slot; it clears the list first, so being called
  // twice for one gesture does no harm.
  connect(grille_, &QTableView::clicked, this, &VueConfusions::listeQuestions);
  connect(grille_, &QTableView::activated, this, &VueConfusions::listeQuestions);

  questions_ = new QListWidget;
  nomme(questions_, "Questions de la case choisie");
  QStringList titres{"Apprenant"};
  // remplitParentes fills these columns by position: the counts in PartsParentes must follow the
  // order of parentesFausses, between the learner's name and the total.
  for (Parente p : parentesFausses) titres << qs(nomParente(p));
  titres << "Fausses";
  parentes_ = tableCompacte(static_cast<int>(titres.size()), "Nature des réponses fausses, par apprenant et pour la classe");
  parentes_->setHorizontalHeaderLabels(titres);
  tons_ = tableCompacte(6, "Par ton demandé, du plus faible au plus sûr");
  tons_->setHorizontalHeaderLabels({"Ton", "Quest.", "Juste d'emblée", "Abandons", "Temps", "1re → 2e moitié"});
  tons_->horizontalHeaderItem(2)->setToolTip("Questions dont la première réponse est juste");
  tons_->horizontalHeaderItem(4)->setToolTip("Temps moyen jusqu'à la bonne réponse");
  tons_->horizontalHeaderItem(5)->setToolTip("Juste d'emblée, dans la première puis la seconde moitié de la période");

  // The table takes the room it needs, its settings above it (as wide as the
  // table, they leave the figures' column free to narrow when the counts
  // widen the table); the rest goes to the figures beside it.
  auto* gauche = new QWidget;
  auto* colonneGrille = new QVBoxLayout(gauche);
  colonneGrille->setContentsMargins(0, 0, 0, 0);
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(enParts_);
  ligne->addStretch(1);
  ligne->addWidget(etat_);
  colonneGrille->addLayout(ligne);
  colonneGrille->addWidget(grille_, 1);
  auto* droite = new QSplitter(Qt::Vertical);
  droite->addWidget(parentes_);
  droite->addWidget(tons_);
  droite->addWidget(questions_);
  droite->setStretchFactor(0, 1);
  droite->setStretchFactor(1, 3);
  droite->setStretchFactor(2, 1);
  auto* partage = new QSplitter(Qt::Horizontal);
  partage->addWidget(gauche);
  partage->addWidget(droite);
  // Neither side can be dragged down to nothing; the stretch factors then give the extra width to
  // the figures only.
  partage->setChildrenCollapsible(false);
  partage->setStretchFactor(0, 0);
  partage->setStretchFactor(1, 1);
  colonne->addWidget(partage, 1);
  // No result has come yet, so this says that no file is open.
  remplitMessage();
}

VueConfusions::~VueConfusions() = default;

// The sources are copied, as verifie and demande go through them again later. One without a
// journal is not watched but still goes into the request, so that the message can name its
// learner.
void VueConfusions::montre(const std::vector<Source>& sources) {
  sources_ = sources;
  std::vector<fs::path> journaux;
  for (const Source& s : sources_)
    if (const auto j = journalDe(s.fichier)) journaux.push_back(*j);
  surveillance_->suit(journaux);
  demande();
}

void VueConfusions::filtre(const FiltreReponses& f) {
  filtre_ = f;
  demande();
}

// True when a new count was asked for; false also when the check is put off because one is
// running.
bool VueConfusions::verifie() {
  // A journal or its folder created since is watched now.
  std::vector<fs::path> journaux;
  for (const Source& s : sources_)
    if (const auto j = journalDe(s.fichier)) journaux.push_back(*j);
  surveillance_->suit(journaux);
  // While the worker counts, the journals are compared with what it read once it is done.
  if (calcul_->enCours()) {
    reverifier_ = true;
    return false;
  }
  // A different number of journals, as before the first result, is a change by itself; it also
  // keeps the loop from running, so resultat_.journaux[i] is read only when both lists have the
  // same length. The two are compared position by position, so the result has to keep the order of
  // the request.
  bool change = resultat_.journaux.size() != sources_.size();
  for (std::size_t i = 0; i < sources_.size() && !change; ++i) {
    const auto journal = journalDe(sources_[i].fichier);
    const JournalSuivi& lu = resultat_.journaux[i];
    // A journal that has appeared, gone or moved differs by its path; the signature is compared
    // only when there is a journal to sign.
    change = journal != lu.journal || (journal && signatureDe(*journal) != lu.signature);
  }
  if (change) demande();
  return change;
}

void VueConfusions::demande() {
  // The journals go back to the worker, which may complete them in place; the
  // counts stay on show until the new ones come.
  for (JournalSuivi& j : resultat_.journaux) j.lu.reset();
  DemandeCalcul d;
  // The journal is looked up again for each request, so one created since the last count is taken
  // in.
  for (const Source& s : sources_) d.journaux.push_back({s.apprenant, journalDe(s.fichier), nullptr, {}});
  d.filtre = filtre_;
  calcul_->demande(std::move(d));
  etat_->show();
}

void VueConfusions::recoit() {
  auto r = calcul_->prends();
  if (!r) return;  // a newer request is under way
  // Replaced before anything is refilled, since all the calls below read resultat_.
  resultat_ = std::move(*r);
  etat_->hide();
  modele_->montre(resultat_.confusions.table);
  grille_->ajuste();
  remplitMessage();
  remplitParentes();
  remplitTons();
  // The questions listed belonged to a cell of the former counts.
  questions_->clear();
  emit misAJour();
  // The flag is lowered before the check, not after, so that if verifie raises it again it is not
  // lost. A result left aside above keeps it raised for the next one.
  if (std::exchange(reverifier_, false)) verifie();
}

// One line or more for each journal with something to say, and the label hidden when there is
// none. The missing journal is tested first because the other cases read through s.lu.
void VueConfusions::remplitMessage() {
  QStringList lignes;
  for (const JournalSuivi& s : resultat_.journaux) {
    const QString nom = QString::fromStdString(s.apprenant);
    if (!s.journal || !s.lu || s.lu->absent)
      lignes << nom + " : pas de journal des réponses ; les confusions demandent des séries jouées avec cette "
                      "version du programme.";
    else if (s.lu->erreur)
      lignes << nom + " : journal illisible (" + QString::fromStdString(*s.lu->erreur) + ").";
    else if (s.lu->ignorees > 0)
      lignes << nom + QString(" : %1 ligne(s) du journal illisibles, laissées de côté.").arg(s.lu->ignorees);
    // Outside the chain above: a remark can come on top of the skipped lines, but not of an error.
    if (s.lu && !s.lu->erreur && s.lu->remarque) lignes << nom + " : " + QString::fromStdString(*s.lu->remarque) + ".";
  }
  if (resultat_.journaux.empty())
    lignes << "Aucun fichier ouvert.";
  else if (!resultat_.lisibles().empty() && resultat_.confusions.table.total() == 0)
    lignes << "Aucune réponse pour ces filtres.";
  message_->setText(lignes.join('\n'));
  message_->setVisible(!lignes.isEmpty());
}

void VueConfusions::remplitParentes() {
  const Confusions& c = resultat_.confusions;
  std::vector<const PartsParentes*> lignes;
  for (const auto& p : c.parApprenant) lignes.push_back(&p);
  // The class line only says something new when there are several learners.
  if (c.parApprenant.size() != 1) lignes.push_back(&c.classe);
  parentes_->setRowCount(0);  // as for the keys' table below
  parentes_->setRowCount(static_cast<int>(lignes.size()));
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const PartsParentes& p = *lignes[i];
    const int l = static_cast<int>(i);
    parentes_->setItem(l, 0, cellule(p.apprenant.empty() ? QString("Classe") : QString::fromStdString(p.apprenant),
                                     Qt::AlignLeft | Qt::AlignVCenter));
    for (std::size_t k = 0; k < p.n.size(); ++k)
      parentes_->setItem(l, static_cast<int>(k) + 1,
                         cellule(pourcent(p.fausses() > 0 ? std::optional<double>(static_cast<double>(p.n[k]) /
                                                                                    static_cast<double>(p.fausses()))
                                                          : std::nullopt)));
    parentes_->setItem(l, static_cast<int>(p.n.size()) + 1, cellule(QString::number(p.fausses())));
  }
}

void VueConfusions::remplitTons() {
  const auto& tons = resultat_.confusions.tons;
  // The old rows go first: items put into empty rows are cheap, while items
  // replacing others one by one kept the window's thread tens of milliseconds.
  tons_->setRowCount(0);
  tons_->setRowCount(static_cast<int>(tons.size()));
  for (std::size_t i = 0; i < tons.size(); ++i) {
    const StatTon& t = tons[i];
    const int l = static_cast<int>(i);
    // The short name keeps the table narrow; the full name is its tooltip and what a screen reader says.
    auto* nom = cellule(nomCourtTon(t.ton) + (estMajeur(t.ton) ? " majeur" : " mineur"), Qt::AlignLeft | Qt::AlignVCenter);
    nom->setToolTip(nomLongTon(t.ton));
    nom->setData(Qt::AccessibleTextRole, nomParleTon(t.ton));
    tons_->setItem(l, 0, nom);
    tons_->setItem(l, 1, cellule(QString::number(t.questions)));
    tons_->setItem(l, 2, cellule(pourcent(t.taux())));
    tons_->setItem(l, 3, cellule(pourcent(t.tauxAbandon())));
    const auto temps = t.tempsMoyenMs();
    tons_->setItem(l, 4, cellule(temps ? nombreLocal(*temps / 1000, 1) + " s" : QString("—")));
    QString evolution = "—";
    // Both halves are needed; with only one, the dash stays.
    if (t.tauxPremiereMoitie && t.tauxSecondeMoitie) {
      // The gap is taken from the exact rates and rounded once, so it may differ by a point from
      // the two figures beside it: 0.404 and 0.416 read "40 % → 42 % (+1)".
      const long ecart = std::lround((*t.tauxSecondeMoitie - *t.tauxPremiereMoitie) * 100);
      evolution = pourcent(t.tauxPremiereMoitie) + " → " + pourcent(t.tauxSecondeMoitie) + " (" +
                  (ecart > 0 ? "+" : "") + QString::number(ecart) + ")";
    }
    tons_->setItem(l, 5, cellule(evolution));
  }
}

void VueConfusions::listeQuestions(const QModelIndex& cellule) {
  questions_->clear();
  if (!cellule.isValid() || cellule.column() >= ModeleConfusions::colonneTotal) return;  // the row's total
  // demande has let go of the journals' contents, so there is nothing to search until the next
  // result.
  if (calcul_->enCours()) {
    questions_->addItem("Calcul en cours : la liste viendra avec les nouveaux comptes.");
    return;
  }
  // From 0-based cell to 1-based key; the column after the 24 keys becomes colonneAbandon.
  const int demande = cellule.row() + 1, repondu = cellule.column() + 1;
  // Searched with the filter the result was made with, not filtre_, so the list agrees with the
  // count in the cell.
  const auto liste = questionsDe(resultat_.lisibles(), resultat_.filtre, demande, repondu);
  const QString quoi = repondu == colonneAbandon ? QString("abandonné") : "répondu " + nomLongTon(repondu);
  questions_->addItem(QString("%1 demandé, %2 : %3 fois").arg(nomLongTon(demande), quoi).arg(liste.size()));
  constexpr std::size_t montrees = 500;  // a list the eye can read; the count says the rest
  for (std::size_t i = 0; i < liste.size() && i < montrees; ++i) {
    const QuestionListee& q = liste[i];
    questions_->addItem(QString("%1 — série du %2, question %3, le %4")
                            .arg(QString::fromStdString(q.apprenant), QString::fromStdString(q.serie))
                            .arg(q.question)
                            .arg(QString::fromStdString(q.date)));
  }
  // For 730 questions the heading says 730, 500 are listed and this line says 230 more.
  if (liste.size() > montrees) questions_->addItem(QString("… et %1 autres").arg(liste.size() - montrees));
}

// A picture of the grid as it stands on screen, at its present size; false when it cannot be
// written.
bool VueConfusions::exportePng(const QString& chemin) { return grille_->grab().save(chemin, "PNG"); }

bool VueConfusions::exporteSvg(const QString& chemin) {
  QSvgGenerator svg;
  svg.setFileName(chemin);
  svg.setSize(grille_->size());
  // Same size as the drawing, so one unit of the SVG is one pixel of the widget.
  svg.setViewBox(QRect(QPoint(0, 0), grille_->size()));
  svg.setTitle("Confusions");
  svg.setDescription(grille_->accessibleName());
  // Declared after the generator and therefore destroyed before it: a painter must not outlive
  // what it paints on.
  QPainter peintre;
  if (!peintre.begin(&svg)) return false;
  grille_->render(&peintre);
  // The painter is ended first, as that is what completes the file; an empty or absent file then
  // counts as a failure.
  return peintre.end() && QFileInfo(chemin).size() > 0;
}
