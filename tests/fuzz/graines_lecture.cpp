// graines_lecture DOSSIER: writes the fuzz targets' seeds into DOSSIER/fichiers
// (one results file per regional format, written by the trainer's own writer)
// and DOSSIER/lignes (each line of those files alone).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DossierTemporaire.h"
#include "EtatSerie.h"
#include "Sauveresul.h"
#include "SerieExemple.h"
#include "SystemeVirtuel.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the '\r' of each line ending, which main strips itself. A file that cannot be
// opened gives an empty string.
std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage : graines_lecture DOSSIER\n", stderr);
    return 2;
  }
  const fs::path dossier = argv[1];
  struct Region {
    const char* nom;
    FormatsRegionaux f;
  };
  // The regions of the reader's tests, and a few more short formats.
  const Region regions[] = {
      {"fr_FR", formatsRegionaux("%d/%m/%Y", "%H:%M:%S", ",")},
      {"en_US", formatsRegionaux("%m/%d/%Y", "%r")},
      {"de_DE", formatsRegionaux("%d.%m.%Y", "%T", ",")},
      {"ja_JP", formatsRegionaux("%Y年%m月%d日", "%H時%M分%S秒")},
      {"ja_JP_12h", formatsRegionaux("%Y年%m月%d日", "%p%I時%M分%S秒", ".", "午前", "午後")},
      {"C", formatsRegionaux("%m/%d/%y", "%H:%M:%S")},
      {"ko_KR", formatsRegionaux("%Y년 %m월 %d일", "%p %I시 %M분 %S초", ".", "오전", "오후")},
      {"el_GR", formatsRegionaux("%d/%m/%Y", "%r", ",", "πμ", "μμ", "%I:%M:%S %p")},
      {"es_ES", formatsRegionaux("%d/%m/%y", "%I:%M:%S %p", ",", "a. m.", "p. m.")},
      {"nl_NL", formatsRegionaux("%d-%m-%y", "%T", ",")},
      {"sv_SE", formatsRegionaux("%Y-%m-%d", "%H.%M.%S", ",")},
  };
  // Midnight, half past midnight and noon are where a 12-hour clock is easiest to misread. 2
  // January can be read day first or month first, while the 13th can only be a day.
  const HeureLocale quand[] = {
      {2026, 1, 2, 0, 0, 0, 0},     {2026, 1, 2, 0, 30, 5, 0},  {2026, 1, 2, 12, 0, 1, 0},
      {2026, 1, 13, 23, 59, 59, 0}, {2026, 2, 28, 9, 8, 7, 0},  {2026, 12, 31, 13, 14, 15, 0},
  };
  // Paired with quand by index: the loop below is bounded by quand alone, so a time added there
  // needs a state added here.
  const EtatSerie etats[] = {
      serieJugee(1, 1, 9, 8, 3, 1, 78),       serieJugee(2, 2, 1, 0, 0, 0, 0),   serieJugee(3, 1, 12, 12, 0, 0, 49.5),
      serieJugee(4, 2, 40, 13, 30, 27, 1000), serieJugee(5, 1, 7, 1, 0, 6, 0.7), serieJugee(6, 2, 3, 3, 1, 0, -3661),
  };
  fs::create_directories(dossier / "fichiers");
  fs::create_directories(dossier / "lignes");
  const fs::path travail = dossier / "travail";
  for (const auto& r : regions) {
    // Emptied for each region, so that no file carries over lines written in the previous region's
    // format.
    fs::remove_all(travail);
    fs::create_directories(travail);
    for (std::size_t i = 0; i < std::size(quand); ++i) {
      SystemeVirtuel s(quand[i]);
      s.regionaux = r.f;
      // All six series are saved into the same folder. The first error ends the run with status 1
      // and leaves the work folder in place.
      if (const auto erreur = Sauveresul(etats[i], s, travail)) {
        std::fprintf(stderr, "graines_lecture: %s\n", erreur->c_str());
        return 1;
      }
    }
    const std::string octets = lit(travail / "Résultats.txt");
    ecritOctets(dossier / "fichiers" / (std::string(r.nom) + ".txt"), octets);
    std::size_t debut = 0, n = 0;
    // Cuts at '\n' and drops one '\r' before it: "a\r\nb" gives "a", then "b". A last line without
    // '\n' runs to the end, and debut then passes the size, which ends the loop. An empty line
    // still takes a number and gets an empty file.
    while (debut < octets.size()) {
      std::size_t fin = octets.find('\n', debut);
      if (fin == std::string::npos) fin = octets.size();
      std::string ligne = octets.substr(debut, fin - debut);
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      ecritOctets(dossier / "lignes" / (std::string(r.nom) + "-" + std::to_string(++n) + ".txt"), ligne);
      debut = fin + 1;
    }
  }
  fs::remove_all(travail);
  return 0;
}
