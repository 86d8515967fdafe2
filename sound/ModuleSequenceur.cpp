#include "ModuleSequenceur.h"

#include <filesystem>
#include <system_error>

#define TONALITES_TEXTE_(x) #x
#define TONALITES_TEXTE(x) TONALITES_TEXTE_(x)

std::string cheminModuleSequenceur() {
  // The program's own file, whatever the working folder or the name it was
  // started by; the module's folder is TONALITES_VERS_MODULES from the
  // program's (the build tree has the installed layout's folders).
  std::error_code e;
  const std::filesystem::path programme = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e || !programme.is_absolute()) return "";
  return (programme.parent_path() / TONALITES_VERS_MODULES / nomModuleSequenceur).lexically_normal().string();
}

ChargementSequenceur chargeSequenceur(const char* chemin) {
  ChargementSequenceur c;
  if (chemin == nullptr || *chemin == '\0') {
    // dlopen would take an empty name for the program itself.
    c.pourquoi = std::string("module ") + nomModuleSequenceur + " introuvable (emplacement du programme inconnu)";
    return c;
  }
  static_cast<Bibliotheque&>(c) = ouvreBibliotheque(chemin);
  c.f.ouvre = reinterpret_cast<OuvrePortSequenceur>(
      trouveFonction(c, chemin, TONALITES_TEXTE(TONALITES_POINT_ENTREE_SEQUENCEUR)));
  if (!c) c.f = FonctionsSequenceur{};
  return c;
}

const ChargementSequenceur& chargementSequenceur() {
  static const std::string chemin = cheminModuleSequenceur();
  return chargementDuProgramme(&chargeSequenceur, chemin.c_str());
}
