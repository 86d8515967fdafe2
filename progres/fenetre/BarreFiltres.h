#pragma once
// The filters above the views: a learner, an exercise, a level, from and to
// a date. Says when the user changes one, and what they keep, in words, for
// the titles of the exports.
#include <QGroupBox>
#include <QStringList>
#include <optional>

#include "Synthese.h"

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;

class BarreFiltres : public QGroupBox {
  Q_OBJECT
 public:
  explicit BarreFiltres(QWidget* parent = nullptr);

  // The learners to choose from, in the order of the files; the choice
  // follows its learner (by position) when the list changes.
  void apprenants(const QStringList& noms, std::optional<std::size_t> garde);
  // The span of the series shown by date filters not in use; none: no
  // series, no date.
  void etendue(const std::optional<QDate>& premiere, const std::optional<QDate>& derniere);

  Filtre filtre() const;
  std::optional<std::size_t> apprenant() const;
  // "Accords plaqués, jusqu'à 3 altérations, du 02/03/2026 au 28/05/2026".
  QString description() const;

  QComboBox* choixApprenant() const { return choixApprenant_; }
  QComboBox* choixExercice() const { return choixExercice_; }
  QComboBox* choixNiveau() const { return choixNiveau_; }
  QDateEdit* depuis() const { return depuis_; }
  QDateEdit* jusqua() const { return jusqua_; }
  QCheckBox* depuisActif() const { return depuisActif_; }
  QCheckBox* jusquaActif() const { return jusquaActif_; }

 signals:
  void change();

 private:
  QComboBox* choixApprenant_;
  QComboBox* choixExercice_;
  QComboBox* choixNiveau_;
  QCheckBox* depuisActif_;
  QCheckBox* jusquaActif_;
  QDateEdit* depuis_;
  QDateEdit* jusqua_;
};
