/*
 * Feeds the confusions table to a grid view. montre swaps in new counts with a full reset, enParts
 * only changes how the cells are written, and data answers the view role by role with the help of
 * compte, texte, description and teinte. Rows and columns count from 0 while keys and the table's
 * own indexes count from 1, hence the + 1 wherever one becomes the other. The row's total is the
 * last column, just after the give-ups.
 */
#include "ModeleConfusions.h"

#include <QColor>
#include <cmath>

#include "Formats.h"
#include "Tonalites.h"

namespace {
constexpr int lignes = 24;

// The heat map's colours: the share of the row, white at 0; right answers in
// green, wrong answers and give-ups in red.
QColor teinte(double part, bool juste) {
  // The square root lifts the small shares, which would otherwise be almost white: 0.01 gives 236
  // where a straight scale would give 253, 0.25 gives 160 and 1 gives 65.
  const double p = std::clamp(part, 0.0, 1.0);
  const int fort = static_cast<int>(std::lround(255 - 190 * std::sqrt(p)));
  return juste ? QColor(fort, 235, fort) : QColor(255, fort, fort);
}

QString pourcent(double part) { return QString::number(std::lround(part * 100)) + " %"; }
}  // namespace

QString nomCourtTon(int cle) {
  // Of two equivalent names only the first stays: "DO# ou REb" gives DO♯. A flat is replaced only
  // at the end of the name, and before the small letters of the minor keys are put in.
  QString n = qs(tonalite(cle).legende).split(" ou ").front().trimmed();
  n.replace('#', QChar(0x266F));
  if (n.endsWith('b')) n = n.chopped(1) + QChar(0x266D);
  return estMajeur(cle) ? n : n.toLower();
}

QString nomLongTon(int cle) { return qs(tonalite(cle).nom); }
QString nomParleTon(int cle) { return qs(tonalite(cle).parle); }

void ModeleConfusions::montre(const TableConfusions& t) {
  beginResetModel();
  table_ = t;
  endResetModel();
}

void ModeleConfusions::enParts(bool parts) {
  if (parts == parts_) return;
  parts_ = parts;
  // The colours are shares of the row in both modes, so the background role is not announced.
  emit dataChanged(index(0, 0), index(lignes - 1, colonneTotal), {Qt::DisplayRole, Qt::AccessibleTextRole});
}

int ModeleConfusions::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lignes; }
int ModeleConfusions::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colonneTotal + 1; }

std::int64_t ModeleConfusions::compte(int ligne, int colonne) const {
  // The total is asked of the row; the column before it, 24, reads index 25 of the table, the
  // give-ups.
  if (colonne == colonneTotal) return table_.ligne(ligne + 1);
  return table_.n[static_cast<std::size_t>(ligne + 1)][static_cast<std::size_t>(colonne + 1)];
}

QString ModeleConfusions::texte(int ligne, int colonne) const {
  const std::int64_t n = compte(ligne, colonne);
  // An empty cell leaves here, before the division below. Each share is rounded on its own, so
  // three equal counts show 33, 33 and 33, which do not add up to 100.
  if (n == 0) return {};
  if (!parts_ || colonne == colonneTotal) return QString::number(n);
  return QString::number(std::lround(static_cast<double>(n) * 100 / static_cast<double>(table_.ligne(ligne + 1))));
}

QString ModeleConfusions::description(int ligne, int colonne, QString (*nom)(int)) const {
  const std::int64_t n = compte(ligne, colonne), total = table_.ligne(ligne + 1);
  const QString demande = nom(ligne + 1);
  if (colonne == colonneTotal) return QString("%1 demandé : %2 réponse(s) en tout").arg(demande).arg(n);
  const QString repondu = colonne + 1 == colonneAbandon ? QString("abandon") : "répondu " + nom(colonne + 1);
  QString t = QString("%1 demandé, %2 : %3 réponse(s)").arg(demande, repondu).arg(n);
  if (total > 0) t += ", " + pourcent(static_cast<double>(n) / static_cast<double>(total)) + " de la ligne";
  return t;
}

QVariant ModeleConfusions::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int l = index.row(), c = index.column();
  const bool diagonale = l == c;
  switch (role) {
    case Qt::DisplayRole: return texte(l, c);
    case Qt::ToolTipRole: return description(l, c, nomLongTon);
    case Qt::AccessibleTextRole: return description(l, c, nomParleTon);
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignCenter);
    case Qt::ForegroundRole:
      return c == colonneTotal ? QVariant(QColor(80, 80, 80)) : QVariant(QColor(Qt::black));
    case Qt::BackgroundRole: {
      if (c == colonneTotal) return QColor(Qt::white);
      const std::int64_t n = compte(l, c), total = table_.ligne(l + 1);
      const double part = total > 0 ? static_cast<double>(n) / static_cast<double>(total) : 0;
      // A key never answered right keeps a pale green, so the diagonal stays visible; teinte would
      // give it (255, 235, 255), which is not green. Elsewhere, 10 wrong answers in a row of 40
      // give (255, 160, 160).
      if (diagonale && n == 0) return QColor(235, 245, 235);
      return n > 0 || diagonale ? teinte(part, diagonale) : QColor(Qt::white);
    }
    default: return {};
  }
}

QVariant ModeleConfusions::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool colonne = orientation == Qt::Horizontal;
  // The bound depends on the side: 24 headings for the rows, 26 for the columns.
  if (section < 0 || section >= (colonne ? colonneTotal + 1 : lignes)) return {};
  if (role == Qt::DisplayRole) {
    if (colonne && section == colonneTotal) return QString(QChar(0x03A3));
    if (colonne && section + 1 == colonneAbandon) return QString("Ab.");
    return nomCourtTon(section + 1);
  }
  if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
    const auto nom = role == Qt::ToolTipRole ? nomLongTon : nomParleTon;
    if (!colonne) return "Demandé : " + nom(section + 1);
    if (section == colonneTotal) return QString("Total des réponses à ce ton");
    if (section + 1 == colonneAbandon) return QString("Abandons");
    return "Répondu : " + nom(section + 1);
  }
  return {};
}
