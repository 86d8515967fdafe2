/*
 * Flattens the series of the open files into table rows and sorts and filters them. The model
 * copies no series: each row is a pair of positions, file then series, looked up in the caller's
 * vector when a cell is asked for, so recharge must follow a change to that vector before the rows
 * are read again. The proxy keeps a typed reference to the model, and so compares and filters the
 * series themselves rather than their texts.
 */
#include "ModeleSeries.h"

#include <QLocale>
#include <cmath>

#include "Exercices.h"
#include "Formats.h"

// Only a reference is kept: the vector must outlive the model.
ModeleSeries::ModeleSeries(const std::vector<FichierOuvert>& fichiers, QObject* parent)
    : QAbstractTableModel(parent), fichiers_(fichiers) {}

void ModeleSeries::recharge() {
  beginResetModel();
  lignes_.clear();
  // Two files with 2 and 1 series give the rows (0,0), (0,1) and (1,0).
  for (std::size_t f = 0; f < fichiers_.size(); ++f)
    for (std::size_t s = 0; s < fichiers_[f].lu.series.size(); ++s)
      lignes_.emplace_back(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(s));
  endResetModel();
}

int ModeleSeries::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lignes_.size());
}

int ModeleSeries::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nombreColonnes; }

// The row is not checked here, data does it before calling; the reference returned holds only as
// long as the files' vector is left alone.
const SerieLue& ModeleSeries::serie(int ligne) const {
  const auto& [f, s] = lignes_[static_cast<std::size_t>(ligne)];
  return fichiers_[f].lu.series[s];
}

std::size_t ModeleSeries::numeroFichier(int ligne) const { return lignes_[static_cast<std::size_t>(ligne)].first; }

const FichierOuvert& ModeleSeries::fichier(int ligne) const {
  return fichiers_[lignes_[static_cast<std::size_t>(ligne)].first];
}

QVariant ModeleSeries::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SerieLue& s = serie(index.row());
  if (role == Qt::TextAlignmentRole)
    return index.column() >= questions ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  // Past this point the tooltip is the cell's text, except for a date whose half of the day is
  // unknown.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case apprenant: return QString::fromStdString(fichier(index.row()).etiquette);
    case date:
      return role == Qt::ToolTipRole && s.quand.heureIncertaine
                 ? dateHeureLocale(s.quand) + " (matin ou après-midi inconnu)"
                 : dateHeureLocale(s.quand);
    // The leading :: is needed: inside the class, exercice and niveau are the column numbers and
    // hide the functions of the same name.
    case exercice: return QString::fromUtf8(::exercice(s.exercice).libelle);
    case niveau: return QString::fromUtf8(::niveau(s.niveau).libelle);
    case questions: return entierLocal(s.questions);
    case justes: return entierLocal(s.justes);
    case fausses: return entierLocal(s.fausses);
    case abandons: return entierLocal(s.abandons);
    // A series without a speed leaves the cell empty, while one without a grade says so in words.
    case rapidite: return s.rapidite ? nombreLocal(*s.rapidite, 2) : QString();
    case note: return s.note ? noteCoupee(s.note) : QStringLiteral("Pas de notation");
    default: return {};
  }
}

QVariant ModeleSeries::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool ecrit = role == Qt::DisplayRole, dit = role == Qt::ToolTipRole || role == Qt::AccessibleTextRole;
  if (!ecrit && !dit) return {};
  if (orientation == Qt::Vertical) return ecrit ? QVariant(section + 1) : QVariant();
  if (section < 0 || section >= nombreColonnes) return {};
  // One title per value of Colonne, in the same order; a column added or moved there must be added
  // or moved here too.
  static const char* const titres[] = {"Apprenant", "Date",     "Exercice", "Niveau",        "Questions",
                                       "Justes",    "Fausses",  "Abandons", "Rapidité (s)", "Note /20"};
  // The unit under the title and the questions shortened, as the tooltip
  // says them whole: the table fits a window 1,000 pixels wide.
  QString titre = QString::fromUtf8(titres[section]);
  if (ecrit && (section == rapidite || section == note)) titre.replace(' ', '\n');
  if (ecrit && section == questions) titre = "Quest.";
  return titre;
}

// The source is held twice: by Qt for mapping the rows, and as a ModeleSeries for reaching serie
// and fichier without a cast.
FiltreSeries::FiltreSeries(ModeleSeries& source, QObject* parent) : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(&source);
}

// Both conditions are set before the single invalidation, so the rows are never filtered with one
// new and one old. The learner is a file's position, which means another file once an earlier one
// is taken out of the list; filtre must then be called again.
void FiltreSeries::filtre(const Filtre& f, std::optional<std::size_t> apprenant) {
  filtre_ = f;
  apprenant_ = apprenant;
  invalidateFilter();
}

// The row is the source's, not the one shown, so it can go straight to the model's own methods.
bool FiltreSeries::filterAcceptsRow(int ligne, const QModelIndex&) const {
  if (apprenant_ && source_.numeroFichier(ligne) != *apprenant_) return false;
  return filtre_.garde(source_.serie(ligne));
}

// Both indexes belong to the source model. Exercises and levels sort by their numbers, not their
// labels, and a missing speed counts as -1, so it comes before a speed of 0.
bool FiltreSeries::lessThan(const QModelIndex& a, const QModelIndex& b) const {
  const SerieLue& x = source_.serie(a.row());
  const SerieLue& y = source_.serie(b.row());
  switch (a.column()) {
    case ModeleSeries::apprenant: return source_.fichier(a.row()).etiquette < source_.fichier(b.row()).etiquette;
    case ModeleSeries::date: return x.quand.cle() < y.quand.cle();
    case ModeleSeries::exercice: return x.exercice < y.exercice;
    case ModeleSeries::niveau: return x.niveau < y.niveau;
    case ModeleSeries::questions: return x.questions < y.questions;
    case ModeleSeries::justes: return x.justes < y.justes;
    case ModeleSeries::fausses: return x.fausses < y.fausses;
    case ModeleSeries::abandons: return x.abandons < y.abandons;
    case ModeleSeries::rapidite: return x.rapidite.value_or(-1) < y.rapidite.value_or(-1);
    case ModeleSeries::note: return x.note.value_or(-1) < y.note.value_or(-1);  // ungraded first
    default: return a.row() < b.row();
  }
}
