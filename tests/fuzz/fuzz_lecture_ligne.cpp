// One line of a results file, any bytes: brought to UTF-8 as the file reader
// does (Windows-1252 unless it is UTF-8), cut into its pieces, its date read
// under every order, its text escaped. Nothing read may break the bounds the
// rest of the program relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "DateLue.h"
#include "Echappe.h"
#include "LigneLue.h"
#include "Verifie.h"
#include "Windows1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  VERIFIE(sansControle(echappe(octets)));
  std::string tampon;
  if (!estUtf8(octets)) ajouteDepuisWindows1252(octets, tampon);
  const std::string_view ligne = estUtf8(octets) ? octets : std::string_view(tampon);
  VERIFIE(estUtf8(ligne));

  const auto d = decoupeLigne(ligne);
  VERIFIE(d.pieces.has_value() == d.raison.empty());
  if (d.pieces) {
    const PiecesLigne& p = *d.pieces;
    VERIFIE(p.exercice >= 1 && p.exercice <= 6 && p.niveau >= 1 && p.niveau <= 2);
    VERIFIE(p.questions >= 1 && p.questions <= decompteMax);
    for (const std::int64_t v : {p.justes, p.fausses, p.abandons}) VERIFIE(v >= 0 && v <= decompteMax);
    VERIFIE(!p.rapidite || (std::isfinite(*p.rapidite) && *p.rapidite >= 0 && *p.rapidite <= rapiditeMax));
    VERIFIE(!p.note || (*p.note >= 0 && *p.note <= 20));
  }

  const auto m = decoupeDate(d.pieces ? d.pieces->dateHeure : ligne);
  if (!m) return 0;
  VERIFIE(m->compte == 3 || m->compte == 5 || m->compte == 6);
  for (OrdreDate o : ordresDate) {
    const auto date = lisDate(*m, o, 2026);
    if (!date) continue;
    VERIFIE(date->mois >= 1 && date->mois <= 12 && date->jour >= 1 && date->jour <= 31);
    VERIFIE(date->heure >= 0 && date->heure <= 23 && date->minute >= 0 && date->minute <= 59);
    VERIFIE(date->seconde >= 0 && date->seconde <= 60);
    VERIFIE(date->iso().size() == 19);
  }
  return 0;
}
