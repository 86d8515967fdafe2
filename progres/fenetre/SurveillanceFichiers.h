#pragma once
// Watches the open results files and their folders, and says once a burst of
// changes has settled: the trainer replaces the file by a rename, which the
// system reports as several changes in a row.
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <vector>

class QFileSystemWatcher;

class SurveillanceFichiers : public QObject {
  Q_OBJECT
 public:
  explicit SurveillanceFichiers(QObject* parent = nullptr);

  // Watches these files from now on, and the folder of each; a folder not
  // there yet (no series ever ended) through the nearest folder above it.
  // Call again after a change: a file replaced by a rename is a new file.
  void suit(const std::vector<std::filesystem::path>& fichiers);

 signals:
  void changement();

 private:
  QFileSystemWatcher* surveillance_;
  QTimer attente_;
};
