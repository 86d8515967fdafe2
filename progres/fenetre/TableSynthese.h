#pragma once
// The summary table: one row per learner, exercise and level, with the
// counts, the overall and best grades, the trend and the slope; every
// numeric column sorts as numbers.
#include <QTableWidgetItem>
#include <optional>
#include <vector>

#include "FichierOuvert.h"
#include "Synthese.h"

class QTableWidget;

// A cell sorted by a number (UserRole) rather than by its text; no number sorts first.
class CelluleNombre : public QTableWidgetItem {
 public:
  CelluleNombre(const QString& texte, std::optional<double> valeur) : QTableWidgetItem(texte) {
    setData(Qt::UserRole, valeur ? QVariant(*valeur) : QVariant());
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFlags(flags() & ~Qt::ItemIsEditable);
  }
  bool operator<(const QTableWidgetItem& autre) const override {
    const QVariant a = data(Qt::UserRole), b = autre.data(Qt::UserRole);
    if (!a.isValid() || !b.isValid()) return !a.isValid() && b.isValid();
    return a.toDouble() < b.toDouble();
  }
};


// A cell of text, not editable unless asked.
QTableWidgetItem* celluleTexte(const QString& texte, bool modifiable = false);

// Fills the table with the learners at `montres` (positions in fichiers),
// their series kept by the filter.
void remplitTableSynthese(QTableWidget& table, const std::vector<FichierOuvert>& fichiers,
                          const std::vector<std::size_t>& montres, const Filtre& filtre);
