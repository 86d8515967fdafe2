#include "Peripheriques.h"

#include <utility>

#include "PortAlsa.h"
#include "SynthFluide.h"

namespace {
// The end of the list: never a device, so the program runs silently.
class AucunPeripherique : public Peripherique {
 public:
  const char* nom() const override { return "aucun"; }
  bool present() override { return false; }
  std::unique_ptr<Instrument> ouvre() override { return nullptr; }
};

ListePeripheriques& liste() {
  static ListePeripheriques enVigueur = peripheriquesParDefaut();
  return enVigueur;
}
}  // namespace

ListePeripheriques peripheriquesParDefaut() {
  ListePeripheriques l;
  l.push_back(std::make_unique<PeripheriqueSynth>(ReglagesSynth{}));
  l.push_back(std::make_unique<PeripheriquePortAlsa>());
  l.push_back(std::make_unique<AucunPeripherique>());
  return l;
}

ListePeripheriques remplacePeripheriques(ListePeripheriques nouvelle) {
  return std::exchange(liste(), std::move(nouvelle));
}

void retablitPeripheriques() { liste() = peripheriquesParDefaut(); }

Peripherique* peripheriqueChoisi() {
  for (auto& p : liste())
    if (p->present()) return p.get();
  return nullptr;
}
