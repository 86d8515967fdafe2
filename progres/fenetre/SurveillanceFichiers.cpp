/*
 * Turns bursts of file system signals into one changement. File and folder signals start the same
 * single-shot timer, and each start puts its delay back to the full length: signals at 0, 40 and
 * 90 ms give one changement at about 240 ms. suit brings the watched paths in line with the files
 * given.
 */
#include "SurveillanceFichiers.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>

namespace fs = std::filesystem;

namespace {
constexpr int attenteMs = 150;  // after the last change seen, well within a second
}

SurveillanceFichiers::SurveillanceFichiers(QObject* parent)
    : QObject(parent), surveillance_(new QFileSystemWatcher(this)) {
  attente_.setSingleShot(true);
  attente_.setInterval(attenteMs);
  connect(&attente_, &QTimer::timeout, this, &SurveillanceFichiers::changement);
  connect(surveillance_, &QFileSystemWatcher::directoryChanged, this, [this] { attente_.start(); });
  connect(surveillance_, &QFileSystemWatcher::fileChanged, this, [this] { attente_.start(); });
}

void SurveillanceFichiers::suit(const std::vector<fs::path>& fichiers) {
  QStringList chemins;
  for (const auto& f : fichiers) {
    chemins << QString::fromStdString(f.string());
    fs::path dossier = f.parent_path();
    std::error_code ec;
    // Climbs to the nearest folder that exists, stopping at the root; the error code keeps a
    // failed lookup from throwing.
    while (!dossier.empty() && dossier != dossier.root_path() && !fs::is_directory(dossier, ec))
      dossier = dossier.parent_path();
    chemins << QString::fromStdString(dossier.string());
  }
  chemins.removeDuplicates();
  QStringList enTrop;
  for (const QString& c : surveillance_->files() + surveillance_->directories())
    if (!chemins.contains(c)) enTrop << c;
  if (!enTrop.isEmpty()) surveillance_->removePaths(enTrop);
  QStringList nouveaux;
  // Listed afresh, since Qt drops a file that was removed or renamed; such a path is added again
  // here if it exists.
  const QStringList suivis = surveillance_->files() + surveillance_->directories();
  for (const QString& c : chemins)
    if (!suivis.contains(c) && QFileInfo::exists(c)) nouveaux << c;
  if (!nouveaux.isEmpty()) surveillance_->addPaths(nouveaux);
}
