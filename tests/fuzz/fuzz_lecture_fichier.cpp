// A whole results file, any bytes, read as the window and the CSV export
// read it: every series within the plausible bounds and in the file's order,
// every skipped line counted once and shown escaped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FichierResultats.h"
#include "LigneLue.h"
#include "Verifie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  // The machine's and the region's orders vary with the size, leaving every
  // byte to the file: each rule of a tie gets its turn.
  const auto ordre = [](std::size_t k) { return k < 3 ? std::optional(ordresDate[k]) : std::nullopt; };
  OptionsLecture options;
  options.anneeCourante = 2026;
  options.ordreMachine = ordre(taille % 4);
  options.ordreRegion = ordre(taille / 4 % 4);
  const FichierLu lu = litOctets(octets, options);
  VERIFIE(!lu.erreur);

  std::size_t lignes = 1;  // the line numbers a file of these bytes can have
  for (char c : octets) lignes += c == '\n' || c == '\r' ? 1 : 0;
  VERIFIE(lu.series.size() + lu.ignorees.size() <= lignes);
  std::size_t precedente = 0;
  for (const SerieLue& s : lu.series) {
    VERIFIE(s.ligne > precedente && s.ligne <= lignes);
    precedente = s.ligne;
    VERIFIE(anneePlausible(s.quand.annee, options.anneeCourante));
    VERIFIE(s.questions >= 1 && s.questions <= decompteMax);
    VERIFIE(!s.rapidite || (*s.rapidite >= 0 && *s.rapidite <= rapiditeMax));
  }
  precedente = 0;
  for (const LigneIgnoree& l : lu.ignorees) {
    VERIFIE(l.numero > precedente && l.numero <= lignes);  // once each, in order
    precedente = l.numero;
    VERIFIE(sansControle(l.texte) && sansControle(l.raison));
    VERIFIE(l.texte.size() <= 4 * 300 + 3);
  }
  return 0;
}
