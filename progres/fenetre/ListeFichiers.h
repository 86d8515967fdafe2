#pragma once
// The results files the window shows, without any widget: opening them (a
// file already open is not added twice), the learner's colour kept while its
// file is open, the labels (given automatically, or by the user and kept in
// the settings between runs), reading again what changed on disk, and taking
// files out of the view with an undo, the last one taken out first.
#include <QSettings>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FichierOuvert.h"

class ListeFichiers {
 public:
  // reglages: where the labels given by the user are kept; none, they last as long as the list.
  ListeFichiers(const OptionsLecture& options, QSettings* reglages) : options_(options), reglages_(reglages) {}

  const std::vector<FichierOuvert>& fichiers() const { return fichiers_; }
  std::vector<FichierOuvert>& fichiers() { return fichiers_; }
  std::vector<std::filesystem::path> chemins() const;

  void ouvre(const std::vector<std::filesystem::path>& chemins);
  // Reads again the files whose signature changed; true when one did.
  bool verifie();
  void relitTout();
  // The date order the user chose for the file at i (none: automatic), read again.
  void imposeOrdre(std::size_t i, std::optional<OrdreDate> ordre);

  // Takes the file at i out; its label, or nothing when there is no such file.
  std::optional<std::string> retire(std::size_t i);
  // Puts the last file taken out back where it was, read again: its position and label.
  std::optional<std::pair<std::size_t, std::string>> annuleRetrait();
  bool retraitsEnAttente() const { return !retires_.empty(); }

  // A label typed by the user (trimmed; empty or unchanged: false, nothing done), kept in the settings.
  bool renomme(std::size_t i, const std::string& texte);

 private:
  void relit(FichierOuvert& f) const;

  OptionsLecture options_;
  QSettings* reglages_;
  std::vector<FichierOuvert> fichiers_;
  std::vector<std::pair<std::size_t, FichierOuvert>> retires_;  // position and file, last one last
};
