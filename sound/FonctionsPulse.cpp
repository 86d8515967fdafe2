#include "FonctionsPulse.h"

ChargementPulse chargePulse(const char* nom) {
  ChargementPulse c;
  static_cast<Bibliotheque&>(c) = ouvreBibliotheque(nom);
  // dlsym's address turned into the function's own type, one per field.
#define TONALITES_TROUVE_PULSE(fn) c.f.fn = reinterpret_cast<decltype(c.f.fn)>(trouveFonction(c, nom, #fn));
  TONALITES_FONCTIONS_PULSE(TONALITES_TROUVE_PULSE)
#undef TONALITES_TROUVE_PULSE
  if (!c) c.f = FonctionsPulse{};
  return c;
}

const ChargementPulse& chargementPulse() { return chargementDuProgramme(&chargePulse, bibliothequePulse); }
