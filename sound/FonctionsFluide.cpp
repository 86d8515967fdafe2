#include "FonctionsFluide.h"

ChargementFluide chargeFluide(const char* nom) {
  ChargementFluide c;
  static_cast<Bibliotheque&>(c) = ouvreBibliotheque(nom);
  // dlsym's address turned into the function's own type, one per field.
#define TONALITES_TROUVE_FLUIDE(fn) c.f.fn = reinterpret_cast<decltype(c.f.fn)>(trouveFonction(c, nom, #fn));
  TONALITES_FONCTIONS_FLUIDE(TONALITES_TROUVE_FLUIDE)
#undef TONALITES_TROUVE_FLUIDE
  if (!c) c.f = FonctionsFluide{};
  return c;
}

const ChargementFluide& chargementFluide() { return chargementDuProgramme(&chargeFluide, bibliothequeFluide); }
