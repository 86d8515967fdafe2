// tonalites-progres: the progress of one or several learners from their
// results files and answers journals. `--csv OUT.csv FILE…` and `--csv-reponses OUT.csv FILE…` export
// without any window or display.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandeCsv.h"
#include "ApplicationProgres.h"
#include "ExportReponses.h"
#include "FenetreProgres.h"
#include "GardeAffichage.h"
#include "Journal.h"
#include "OrdreRegion.h"
#include "Sauveresul.h"
#include "SystemeReel.h"

namespace {
constexpr const char* usage =
    "Usage : tonalites-progres [FICHIER…]\n"
    "        tonalites-progres --csv SORTIE.csv [FICHIER…]\n"
    "        tonalites-progres --csv-reponses SORTIE.csv [FICHIER…]\n"
    "Sans fichier, lit ~/Solfegarium/Résultats.txt.\n";

std::vector<std::filesystem::path> fichiersOuDefaut(int argc, char** argv, int premier) {
  std::vector<std::filesystem::path> f;
  for (int i = premier; i < argc; ++i) f.emplace_back(argv[i]);
  if (const auto dossier = dossierResultats(); f.empty() && dossier) f.push_back(*dossier / "Résultats.txt");
  return f;
}
}  // namespace

int main(int argc, char** argv) {
  SystemeReel reel;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  // The two exports for scripts: OUT then the files, the default results file without any.
  const bool csv = argc > 1 && std::strcmp(argv[1], "--csv") == 0;
  const bool csvReponses = argc > 1 && std::strcmp(argv[1], "--csv-reponses") == 0;
  if (csv || csvReponses) {
    if (argc < 3) {
      journal(std::string(argv[1]) + " demande le nom du fichier à écrire.");
      std::fputs(usage, stderr);
      return 2;
    }
    const auto fichiers = fichiersOuDefaut(argc, argv, 3);
    if (fichiers.empty()) {
      journal("Aucun dossier personnel où trouver Solfegarium/Résultats.txt : nommez les fichiers à lire.");
      return 2;
    }
    return csv ? commandeCsv(argv[2], fichiers, optionsDuSysteme(reel, ordreDeLaRegion()))
               : commandeCsvReponses(argv[2], fichiers);
  }
  // Until the event loop first runs, no display means one line and status 1.
  GardeAffichage garde(GardeAffichage::Fin::premierTour);
  int premier = 1;
  if (argc > 1 && std::strcmp(argv[1], "--") == 0) premier = 2;
  return lanceFenetreProgres(argc, argv, fichiersOuDefaut(argc, argv, premier), reel, ordreDeLaRegion());
}
