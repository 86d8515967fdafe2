#pragma once
// The confusions table as a Qt model: keys asked in rows, keys answered in
// columns, then the give-ups and each row's total. A cell shows its count, or
// its share of the row in percent; its colour is its share of the row (the
// right answers, on the diagonal, in green). Each cell and heading has the
// keys' full names for the tooltip and for screen readers.
#include <QAbstractTableModel>

#include "Confusions.h"

// A key's name as musicians abbreviate it: DO♯, MI♭ for the major keys, do♯,
// mi♭ in small letters for the minor; its full name as the window writes it
// ("DO# ou REb Majeur"), and as a screen reader says it ("Do dièse ou ré bémol majeur").
QString nomCourtTon(int cle);
QString nomLongTon(int cle);
QString nomParleTon(int cle);

class ModeleConfusions : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int colonneTotal = colonneAbandon;  // after the 24 keys and the give-ups (0-based)

  using QAbstractTableModel::QAbstractTableModel;

  void montre(const TableConfusions& t);
  void enParts(bool parts);
  bool parts() const { return parts_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The count behind a cell (0-based row and column), and its row's total.
  std::int64_t compte(int ligne, int colonne) const;

 private:
  QString texte(int ligne, int colonne) const;
  // What the cell holds in words, with the keys' names written or spoken.
  QString description(int ligne, int colonne, QString (*nom)(int)) const;

  TableConfusions table_;
  bool parts_ = false;
};
