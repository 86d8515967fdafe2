#include "FonctionsFluide.h"

#include <atomic>

namespace {
std::atomic<const ChargementFluide*> remplacant{nullptr};
}  // namespace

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

const ChargementFluide& chargementFluide() {
  if (const ChargementFluide* r = remplacant.load(std::memory_order_acquire)) return *r;
  // Never destroyed: a driver's thread may still call the library while the
  // program's statics go.
  static const ChargementFluide& programme = *new ChargementFluide(chargeFluide(bibliothequeFluide));
  return programme;
}

RemplaceFluide::RemplaceFluide(const ChargementFluide& autre) : avant_(remplacant.exchange(&autre)) {}

RemplaceFluide::~RemplaceFluide() { remplacant.store(avant_); }
