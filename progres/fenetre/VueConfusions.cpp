#include "VueConfusions.h"

#include "Formats.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "Tonalites.h"

namespace fs = std::filesystem;

namespace {
constexpr int attenteMs = 200;  // gathers the bursts of changes one transaction makes

// A key's short name for the table's headings, the first of its caption's
// names: DO .. SI for the major keys, do .. si in small letters for the minor.
QString nomCourt(int cle) {
  QString n = qs(tonalite(cle).legende).split(" ou ").front().trimmed();
  return estMajeur(cle) ? n : n.toLower();
}
QString nomLong(int cle) { return qs(tonalite(cle).nom); }

QString pourcent(std::optional<double> v) {
  return v ? QString::number(std::lround(*v * 100)) + " %" : QString("—");
}

QTableWidgetItem* cellule(const QString& texte, Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter) {
  auto* c = new QTableWidgetItem(texte);
  c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  c->setTextAlignment(a);
  return c;
}

// The heat map's colours: the share of the row, white at 0; right answers in
// green, wrong answers and give-ups in red.
QColor teinte(double part, bool juste) {
  const double p = std::clamp(part, 0.0, 1.0);
  const int fort = static_cast<int>(std::lround(255 - 190 * std::sqrt(p)));
  return juste ? QColor(fort, 235, fort) : QColor(255, fort, fort);
}

void nomme(QWidget* w, const QString& nom, const QString& description = {}) {
  w->setAccessibleName(nom);
  if (!description.isEmpty()) w->setAccessibleDescription(description);
}
}  // namespace

VueConfusions::VueConfusions(QWidget* parent) : QWidget(parent) {
  surveillance_ = new QFileSystemWatcher(this);
  attente_.setSingleShot(true);
  attente_.setInterval(attenteMs);
  connect(&attente_, &QTimer::timeout, this, [this] { verifie(); });
  connect(surveillance_, &QFileSystemWatcher::directoryChanged, this, [this] { attente_.start(); });
  connect(surveillance_, &QFileSystemWatcher::fileChanged, this, [this] { attente_.start(); });

  auto* colonne = new QVBoxLayout(this);
  message_ = new QLabel;
  message_->setWordWrap(true);
  nomme(message_, "Messages des confusions");
  colonne->addWidget(message_);
  enParts_ = new QCheckBox("Parts de chaque ligne (%) au lieu des nombres");
  colonne->addWidget(enParts_);
  connect(enParts_, &QCheckBox::toggled, this, [this] { remplitTable(); });

  table_ = new QTableWidget(24, colonneAbandon + 1);
  nomme(table_, "Confusions : tons demandés en lignes, tons répondus en colonnes",
        "Chaque case compte les réponses ; sa couleur est sa part de la ligne. La diagonale, en vert, compte les "
        "bonnes réponses. Cliquer une case liste ses questions.");
  QStringList colonnes, lignes;
  for (int k = 1; k <= 24; ++k) {
    colonnes << nomCourt(k);
    lignes << nomCourt(k);
  }
  colonnes << "Ab." << "Σ";
  table_->setHorizontalHeaderLabels(colonnes);
  table_->setVerticalHeaderLabels(lignes);
  for (int k = 1; k <= 24; ++k) {
    table_->horizontalHeaderItem(k - 1)->setToolTip("Répondu : " + nomLong(k));
    table_->verticalHeaderItem(k - 1)->setToolTip("Demandé : " + nomLong(k));
  }
  table_->horizontalHeaderItem(colonneAbandon - 1)->setToolTip("Abandons");
  table_->horizontalHeaderItem(colonneAbandon)->setToolTip("Réponses données à ce ton");
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->horizontalHeader()->setMinimumSectionSize(20);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->verticalHeader()->setMinimumSectionSize(14);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  QFont petite = table_->font();
  petite.setPointSizeF(petite.pointSizeF() * 0.85);
  table_->setFont(petite);
  connect(table_, &QTableWidget::cellClicked, this, &VueConfusions::listeQuestions);

  questions_ = new QListWidget;
  nomme(questions_, "Questions de la case choisie");
  parentes_ = new QTableWidget(0, static_cast<int>(parentesFausses.size()) + 2);
  nomme(parentes_, "Nature des réponses fausses, par apprenant et pour la classe");
  QStringList titres{"Apprenant"};
  for (Parente p : parentesFausses) titres << qs(nomParente(p));
  titres << "Fausses";
  parentes_->setHorizontalHeaderLabels(titres);
  parentes_->verticalHeader()->hide();
  parentes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  parentes_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tons_ = new QTableWidget(0, 6);
  nomme(tons_, "Par ton demandé, du plus faible au plus sûr");
  tons_->setHorizontalHeaderLabels({"Ton demandé", "Quest.", "Juste d'emblée", "Abandons", "Temps",
                                    "1re → 2e moitié"});
  tons_->horizontalHeaderItem(2)->setToolTip("Questions dont la première réponse est juste");
  tons_->horizontalHeaderItem(4)->setToolTip("Temps moyen jusqu'à la bonne réponse");
  tons_->horizontalHeaderItem(5)->setToolTip("Juste d'emblée, dans la première puis la seconde moitié de la période");
  tons_->verticalHeader()->hide();
  tons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tons_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* gauche = new QSplitter(Qt::Vertical);
  gauche->addWidget(table_);
  gauche->addWidget(questions_);
  gauche->setStretchFactor(0, 6);
  gauche->setStretchFactor(1, 1);
  questions_->setMinimumHeight(60);
  auto* droite = new QSplitter(Qt::Vertical);
  droite->addWidget(parentes_);
  droite->addWidget(tons_);
  droite->setStretchFactor(1, 3);
  auto* partage = new QSplitter(Qt::Horizontal);
  partage->addWidget(gauche);
  partage->addWidget(droite);
  partage->setStretchFactor(0, 1);
  partage->setStretchFactor(1, 1);
  colonne->addWidget(partage, 1);
  calcule();
}

VueConfusions::~VueConfusions() = default;

VueConfusions::Suivi::Signature VueConfusions::signatureDe(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void VueConfusions::relit(Suivi& s, bool depuisLeDebut) {
  if (!s.journal) return;
  const auto signature = signatureDe(*s.journal);
  // Another file at the path, or a shorter one: read anew. Otherwise the trainer only appended.
  if (depuisLeDebut || signature.inode != s.signature.inode || signature.taille < s.signature.taille) s.lu = JournalLu{};
  s.signature = signature;
  completeJournal(s.lu, *s.journal);
}

void VueConfusions::montre(const std::vector<Source>& sources) {
  std::vector<Suivi> anciens = std::move(suivis_);
  suivis_.clear();
  for (const Source& source : sources) {
    Suivi s;
    s.source = source;
    s.journal = journalDe(source.fichier);
    // A journal already read is kept as it was (only its label may change).
    bool repris = false;
    for (Suivi& a : anciens)
      if (a.journal && s.journal && *a.journal == *s.journal) {
        s.lu = std::move(a.lu);
        s.signature = a.signature;
        a.journal.reset();
        repris = true;
        break;
      }
    if (!repris) relit(s, true);
    suivis_.push_back(std::move(s));
  }
  surveille();
  calcule();
}

void VueConfusions::filtre(const FiltreReponses& f) {
  filtre_ = f;
  calcule();
}

bool VueConfusions::verifie() {
  bool change = false;
  for (Suivi& s : suivis_)
    if (s.journal && signatureDe(*s.journal) != s.signature) {
      relit(s, false);
      change = true;
    }
  surveille();  // a journal created since is watched now
  if (change) calcule();
  return change;
}

void VueConfusions::surveille() {
  // The journal and its folder; a folder not there yet (the trainer creates
  // it with the first question ever) through the nearest folder above it that is.
  QStringList chemins;
  for (const Suivi& s : suivis_) {
    if (!s.journal) continue;
    chemins << QString::fromStdString(s.journal->string());
    fs::path dossier = s.journal->parent_path();
    std::error_code ec;
    while (!dossier.empty() && dossier != dossier.root_path() && !fs::is_directory(dossier, ec))
      dossier = dossier.parent_path();
    chemins << QString::fromStdString(dossier.string());
  }
  chemins.removeDuplicates();
  const QStringList suivis = surveillance_->files() + surveillance_->directories();
  QStringList enTrop, nouveaux;
  for (const QString& c : suivis)
    if (!chemins.contains(c)) enTrop << c;
  for (const QString& c : chemins)
    if (!suivis.contains(c) && QFileInfo::exists(c)) nouveaux << c;
  if (!enTrop.isEmpty()) surveillance_->removePaths(enTrop);
  if (!nouveaux.isEmpty()) surveillance_->addPaths(nouveaux);
}

std::vector<JournalApprenant> VueConfusions::journaux() const {
  std::vector<JournalApprenant> j;
  for (const Suivi& s : suivis_)
    if (s.journal && !s.lu.erreur && !s.lu.absent) j.push_back({s.source.apprenant, &s.lu});
  return j;
}

void VueConfusions::calcule() {
  const auto j = journaux();
  confusions_ = calculeConfusions(j, filtre_);
  QStringList lignes;
  for (const Suivi& s : suivis_) {
    const QString nom = QString::fromStdString(s.source.apprenant);
    if (!s.journal || s.lu.absent)
      lignes << nom + " : pas de journal des réponses ; les confusions demandent des séries jouées avec cette "
                      "version du programme.";
    else if (s.lu.erreur)
      lignes << nom + " : journal illisible (" + QString::fromStdString(*s.lu.erreur) + ").";
    else if (s.lu.ignorees > 0)
      lignes << nom + QString(" : %1 ligne(s) du journal illisibles, laissées de côté.").arg(s.lu.ignorees);
  }
  if (suivis_.empty()) lignes << "Aucun fichier ouvert.";
  else if (!j.empty() && confusions_.table.total() == 0) lignes << "Aucune réponse pour ces filtres.";
  message_->setText(lignes.join('\n'));
  message_->setVisible(!lignes.isEmpty());
  remplitTable();
  remplitParentes();
  remplitTons();
  questions_->clear();
  emit misAJour();
}

void VueConfusions::remplitTable() {
  const TableConfusions& t = confusions_.table;
  const bool parts = enParts_->isChecked();
  table_->setUpdatesEnabled(false);
  for (int d = 1; d <= 24; ++d) {
    const std::int64_t total = t.ligne(d);
    for (int r = 1; r <= colonneAbandon; ++r) {
      const std::int64_t n = t.n[static_cast<std::size_t>(d)][static_cast<std::size_t>(r)];
      const double part = total > 0 ? static_cast<double>(n) / static_cast<double>(total) : 0;
      const bool diagonale = r == d;
      QString texte;
      if (n > 0) texte = parts ? QString::number(std::lround(part * 100)) : QString::number(n);
      auto* c = cellule(texte, Qt::AlignCenter);
      c->setBackground(n > 0 || diagonale ? teinte(part, diagonale) : QColor(Qt::white));
      if (diagonale) {
        QFont f = table_->font();
        f.setBold(true);
        c->setFont(f);
        if (n == 0) c->setBackground(QColor(235, 245, 235));
      }
      c->setToolTip(QString("%1 → %2 : %3 réponse(s), %4 de la ligne")
                        .arg(nomLong(d), r == colonneAbandon ? QString("abandon") : nomLong(r))
                        .arg(n)
                        .arg(total > 0 ? pourcent(part) : QString("—")));
      table_->setItem(d - 1, r - 1, c);
    }
    auto* somme = cellule(total > 0 ? QString::number(total) : QString(), Qt::AlignCenter);
    somme->setForeground(QColor(80, 80, 80));
    table_->setItem(d - 1, colonneAbandon, somme);
  }
  table_->setUpdatesEnabled(true);
}

void VueConfusions::remplitParentes() {
  std::vector<const PartsParentes*> lignes;
  for (const auto& p : confusions_.parApprenant) lignes.push_back(&p);
  // The class line only says something new when there are several learners.
  if (confusions_.parApprenant.size() != 1) lignes.push_back(&confusions_.classe);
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
  const auto& tons = confusions_.tons;
  tons_->setRowCount(static_cast<int>(tons.size()));
  for (std::size_t i = 0; i < tons.size(); ++i) {
    const StatTon& t = tons[i];
    const int l = static_cast<int>(i);
    tons_->setItem(l, 0, cellule(nomLong(t.ton), Qt::AlignLeft | Qt::AlignVCenter));
    tons_->setItem(l, 1, cellule(QString::number(t.questions)));
    tons_->setItem(l, 2, cellule(pourcent(t.taux())));
    tons_->setItem(l, 3, cellule(pourcent(t.tauxAbandon())));
    const auto temps = t.tempsMoyenMs();
    tons_->setItem(l, 4, cellule(temps ? nombreLocal(*temps / 1000, 1) + " s" : QString("—")));
    QString evolution = "—";
    if (t.tauxPremiereMoitie && t.tauxSecondeMoitie) {
      const long ecart = std::lround((*t.tauxSecondeMoitie - *t.tauxPremiereMoitie) * 100);
      evolution = pourcent(t.tauxPremiereMoitie) + " → " + pourcent(t.tauxSecondeMoitie) + " (" +
                  (ecart > 0 ? "+" : "") + QString::number(ecart) + ")";
    }
    tons_->setItem(l, 5, cellule(evolution));
  }
}

void VueConfusions::listeQuestions(int ligne, int colonne) {
  questions_->clear();
  if (colonne >= colonneAbandon) return;  // the row's total
  const int demande = ligne + 1, repondu = colonne + 1;
  const auto j = journaux();
  const auto liste = questionsDe(j, filtre_, demande, repondu);
  const QString quoi = repondu == colonneAbandon ? QString("abandonné") : "répondu " + nomLong(repondu);
  questions_->addItem(QString("%1 demandé, %2 : %3 fois").arg(nomLong(demande), quoi).arg(liste.size()));
  constexpr std::size_t montrees = 500;  // a list the eye can read; the count says the rest
  for (std::size_t i = 0; i < liste.size() && i < montrees; ++i) {
    const QuestionListee& q = liste[i];
    questions_->addItem(QString("%1 — série du %2, question %3, le %4")
                            .arg(QString::fromStdString(q.apprenant), QString::fromStdString(q.serie))
                            .arg(q.question)
                            .arg(QString::fromStdString(q.date)));
  }
  if (liste.size() > montrees) questions_->addItem(QString("… et %1 autres").arg(liste.size() - montrees));
}

bool VueConfusions::exportePng(const QString& chemin) { return table_->grab().save(chemin, "PNG"); }

bool VueConfusions::exporteSvg(const QString& chemin) {
  QSvgGenerator svg;
  svg.setFileName(chemin);
  svg.setSize(table_->size());
  svg.setViewBox(QRect(QPoint(0, 0), table_->size()));
  svg.setTitle("Confusions");
  svg.setDescription(table_->accessibleName());
  QPainter peintre;
  if (!peintre.begin(&svg)) return false;
  table_->render(&peintre);
  return peintre.end() && QFileInfo(chemin).size() > 0;
}
