/*
 * Derives one label per path from the path text alone, without touching the disk, then numbers
 * repeats in input order.
 */
#include "Etiquette.h"

#include <map>

#include "TexteNombre.h"

namespace {
std::string etiquette(const std::filesystem::path& fichier) {
  const auto absolu = fichier.lexically_normal();
  std::string nom = absolu.stem().string();
  if (nom != "Résultats") return nom.empty() ? absolu.filename().string() : nom;
  // Climbs until a usable folder name: Ana/Solfegarium/Résultats.txt gives Ana. If none is found,
  // the file's own name remains.
  for (auto dossier = absolu.parent_path(); !dossier.empty() && dossier != dossier.root_path();
       dossier = dossier.parent_path()) {
    const std::string d = dossier.filename().string();
    if (!d.empty() && d != "Solfegarium" && d != "." && d != "..") return d;
  }
  return nom;
}
}  // namespace

std::vector<std::string> etiquettes(const std::vector<std::filesystem::path>& fichiers) {
  std::vector<std::string> noms;
  std::map<std::string, int> vus;
  for (const auto& f : fichiers) {
    std::string nom = etiquette(f);
    // Counted under the bare label, before any suffix is added.
    const int n = ++vus[nom];
    if (n > 1) nom += " (" + texteEntier(n) + ")";
    noms.push_back(nom);
  }
  return noms;
}
