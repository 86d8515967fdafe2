/*
 * Holds the open results files, each with its label, colour, date order and last reading. Every
 * reading goes through relit, which also records the signature that verifie later compares with
 * the disk. Removed files wait on a stack with their position, so that removals are undone last
 * first. Labels typed by the user are stored in the settings by path and found again by ouvre.
 */
#include "ListeFichiers.h"

#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <set>

#include "Etiquette.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* cleEtiquettes = "etiquettes";  // path -> label, in the settings
}

std::vector<fs::path> ListeFichiers::chemins() const {
  std::vector<fs::path> c;
  for (const auto& f : fichiers_) c.push_back(f.chemin);
  return c;
}

void ListeFichiers::relit(FichierOuvert& f) const {
  OptionsLecture o = options_;
  // Works on a copy, so that the order imposed on one file doesn't reach the others.
  o.ordreImpose = f.ordreImpose;
  // The signature is taken before reading: if the file changes during the read, the next verifie
  // sees a difference and reads it again. Taken afterwards, it would hide that change.
  f.signature = signatureDe(f.chemin);
  f.lu = litFichier(f.chemin, o);
}

void ListeFichiers::ouvre(const std::vector<fs::path>& chemins) {
  std::vector<fs::path> tous = this->chemins();
  std::set<fs::path> deja(tous.begin(), tous.end());
  const QVariantMap noms = reglages_ ? reglages_->value(cleEtiquettes).toMap() : QVariantMap();
  for (const fs::path& c : chemins) {
    std::error_code ec;
    fs::path absolu = fs::absolute(c, ec).lexically_normal();
    if (ec) absolu = c;
    // Skips paths already open as well as repeats within chemins.
    if (!deja.insert(absolu).second) continue;
    tous.push_back(absolu);
    FichierOuvert f;
    f.chemin = absolu;
    // The first colour no open file has.
    std::set<std::size_t> prises;
    // Collected anew for each path, as the file added just before now counts too. With colours 0
    // and 2 in use, the new file gets 1.
    for (const auto& o : fichiers_) prises.insert(o.couleur);
    while (prises.count(f.couleur) != 0U) ++f.couleur;
    if (const auto n = noms.find(QString::fromStdString(absolu.string())); n != noms.end())
      f.etiquette = n->toString().toStdString();
    relit(f);
    fichiers_.push_back(std::move(f));
  }
  // New files get their labels; the ones the user edited stay.
  const auto etiquettesAuto = etiquettes(tous);
  for (std::size_t i = 0; i < fichiers_.size(); ++i)
    if (fichiers_[i].etiquette.empty()) fichiers_[i].etiquette = etiquettesAuto[i];
}

bool ListeFichiers::verifie() {
  bool change = false;
  for (auto& f : fichiers_)
    if (signatureDe(f.chemin) != f.signature) {
      relit(f);
      change = true;
    }
  return change;
}

void ListeFichiers::relitTout() {
  for (auto& f : fichiers_) relit(f);
}

void ListeFichiers::imposeOrdre(std::size_t i, std::optional<OrdreDate> ordre) {
  if (i >= fichiers_.size()) return;
  fichiers_[i].ordreImpose = ordre;
  relit(fichiers_[i]);
}

std::optional<std::string> ListeFichiers::retire(std::size_t i) {
  if (i >= fichiers_.size()) return std::nullopt;
  std::string nom = fichiers_[i].etiquette;
  retires_.emplace_back(i, std::move(fichiers_[i]));
  fichiers_.erase(fichiers_.begin() + static_cast<std::ptrdiff_t>(i));
  return nom;
}

std::optional<std::pair<std::size_t, std::string>> ListeFichiers::annuleRetrait() {
  if (retires_.empty()) return std::nullopt;
  auto [position, f] = std::move(retires_.back());
  retires_.pop_back();
  // Read again, as it may have changed meanwhile.
  relit(f);
  // The list may have shrunk since: a file removed from position 4 goes back at the end if only
  // two remain.
  const std::size_t ou = std::min(position, fichiers_.size());
  std::string nom = f.etiquette;
  fichiers_.insert(fichiers_.begin() + static_cast<std::ptrdiff_t>(ou), std::move(f));
  return std::pair{ou, std::move(nom)};
}

bool ListeFichiers::renomme(std::size_t i, const std::string& texte) {
  if (i >= fichiers_.size()) return false;
  auto& f = fichiers_[i];
  const std::string nouveau = QString::fromStdString(texte).trimmed().toStdString();
  if (nouveau.empty() || nouveau == f.etiquette) return false;
  f.etiquette = nouveau;
  if (reglages_) {
    // All labels share one settings key, so the whole map is read, changed and written back;
    // writing only this entry would erase the others, including those of files not open now.
    QVariantMap noms = reglages_->value(cleEtiquettes).toMap();
    noms.insert(QString::fromStdString(f.chemin.string()), QString::fromStdString(nouveau));
    reglages_->setValue(cleEtiquettes, noms);
    reglages_->sync();
  }
  return true;
}
