#pragma once
// Every series of the open files as a table: one row per series, in the
// order of the files, and the proxy that sorts and filters it without going
// through the display texts.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <optional>
#include <utility>
#include <vector>

#include "FichierOuvert.h"
#include "Synthese.h"

class ModeleSeries : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Colonne { apprenant, date, exercice, niveau, questions, justes, fausses, abandons, rapidite, note, nombreColonnes };

  explicit ModeleSeries(const std::vector<FichierOuvert>& fichiers, QObject* parent = nullptr);

  // Call after the files changed.
  void recharge();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const SerieLue& serie(int ligne) const;
  const FichierOuvert& fichier(int ligne) const;
  std::size_t numeroFichier(int ligne) const;

 private:
  const std::vector<FichierOuvert>& fichiers_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lignes_;  // file, series
};

class FiltreSeries : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit FiltreSeries(ModeleSeries& source, QObject* parent = nullptr);
  // The series kept: by the filter, and of one learner (a file's position) when given.
  void filtre(const Filtre& f, std::optional<std::size_t> apprenant = std::nullopt);
  const Filtre& filtre() const { return filtre_; }
  std::optional<std::size_t> apprenant() const { return apprenant_; }

 protected:
  bool filterAcceptsRow(int ligne, const QModelIndex& parent) const override;
  bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;

 private:
  ModeleSeries& source_;
  Filtre filtre_;
  std::optional<std::size_t> apprenant_;
};
