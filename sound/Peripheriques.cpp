#include "Peripheriques.h"

#include <string>
#include <utility>

#include "Diagnostic.h"
#include "FilSortie.h"
#include "Journal.h"
#include "RelaisBibliotheques.h"

namespace {
// The end of the list: never a device, so the program runs silently.
class AucunPeripherique : public Peripherique {
 public:
  const char* nom() const override { return "aucun"; }
  bool present(const ContexteSon&) override { return false; }
  std::unique_ptr<Instrument> ouvre(const ContexteSon&) override { return nullptr; }
};

// The list in force and what was said about it: the GUI thread's alone.
ListePeripheriques& liste() {
  static ListePeripheriques enVigueur = peripheriquesParDefaut();
  return enVigueur;
}
Diagnostic diagnosticListe;
bool sansSonDit = false;
// What the GUI thread tries the list with (what the output's worker tried
// is already known): the program's services.
const ServicesSortie servicesListe = servicesDuProgramme();
const ContexteSon contexte{diagnosticListe, servicesListe};
}  // namespace

const ContexteSon& contexteListe() { return contexte; }

ListePeripheriques peripheriquesParDefaut() {
  ListePeripheriques l = catalogueSon();
  l.push_back(std::make_unique<AucunPeripherique>());
  return l;
}

ListePeripheriques remplacePeripheriques(ListePeripheriques nouvelle) {
  diagnosticListe.efface();
  sansSonDit = false;
  return std::exchange(liste(), std::move(nouvelle));
}

void retablitPeripheriques() { remplacePeripheriques(peripheriquesParDefaut()); }

void preparePeripheriques(FilSortie& fil) {
  ListePeripheriques l = std::move(liste());
  liste().clear();
  diagnosticListe.efface();
  sansSonDit = false;
  fil.prepare(std::move(l));
}

void reprendPeripheriques(FilSortie& fil) {
  if (!fil.preparationEnCours()) return;
  if (auto l = fil.attendPreparation(diagnosticListe)) {
    liste() = std::move(*l);
  } else {
    liste().clear();
    sansSonDit = true;  // the worker's line said it
  }
}

void ditPourquoiSansSon() {
  if (sansSonDit) return;
  sansSonDit = true;
  const std::string ligne = diagnosticListe.ligne();
  journal("pas de son: " + (ligne.empty() ? std::string("aucune sortie MIDI") : ligne));
}

Peripherique* peripheriqueChoisi() {
  const EcouteBibliotheques ecoute(diagnosticListe);
  for (auto& p : liste())
    if (p->present(contexte)) return p.get();
  return nullptr;
}

Relais ouvreRelais() {
  Peripherique* choisi = peripheriqueChoisi();
  const EcouteBibliotheques ecoute(diagnosticListe);
  bool apres = false;
  for (auto& p : liste()) {
    if (p.get() == choisi) {
      apres = true;
    } else if (apres && p->present(contexte)) {
      if (auto i = p->ouvre(contexte)) return {std::move(i), p->nom()};
    }
  }
  return {};
}
