#include "FonctionsPulse.h"

#include <atomic>

namespace {
std::atomic<const ChargementPulse*> remplacant{nullptr};
}  // namespace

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

const ChargementPulse& chargementPulse() {
  if (const ChargementPulse* r = remplacant.load(std::memory_order_acquire)) return *r;
  // Never destroyed: the main loop's thread may still call the library
  // while the program's statics go.
  static const ChargementPulse& programme = *new ChargementPulse(chargePulse(bibliothequePulse));
  return programme;
}

RemplacePulse::RemplacePulse(const ChargementPulse& autre) : avant_(remplacant.exchange(&autre)) {}

RemplacePulse::~RemplacePulse() { remplacant.store(avant_); }
