#include "Peripheriques.h"

#include <utility>

#include "Diagnostic.h"
#include "FilSortie.h"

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
  ListePeripheriques l = catalogueSon();
  l.push_back(std::make_unique<AucunPeripherique>());
  return l;
}

ListePeripheriques remplacePeripheriques(ListePeripheriques nouvelle) {
  filSortie::nouvelleRecherche();
  return std::exchange(liste(), std::move(nouvelle));
}

void retablitPeripheriques() { remplacePeripheriques(peripheriquesParDefaut()); }

void preparePeripheriques() {
  ListePeripheriques l = std::move(liste());
  liste().clear();
  filSortie::prepare(std::move(l));
}

Peripherique* peripheriqueChoisi() {
  if (filSortie::preparationEnCours()) liste() = filSortie::attendPreparation();
  CollecteDiagnostic collecte(filSortie::diagnostic());
  for (auto& p : liste())
    if (p->present()) return p.get();
  return nullptr;
}
