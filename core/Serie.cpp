#include "Serie.h"

#include "Tirage.h"
#include "Tonalites.h"

namespace {
constexpr std::int32_t nombreCases = 40;
}  // namespace

void permute(EtatSerie& e, Systeme& s, std::int32_t count) {
  if (count > nombreCases) count = nombreCases;
  for (std::int32_t j = 1; j <= nombreCases; ++j) e.ordre[j] = EtatSerie::vide;
  std::int32_t precedent = 0;  // start slot of the previous value; none yet
  for (std::int32_t i = 1; i <= count; ++i) {
    // Every draw reseeds from the clock: a repeat of the previous start slot
    // is drawn again until the clock has moved on and gives another one.
    std::int32_t j = 1 + hasard(s, count);
    while (i > 1 && j == precedent) j = 1 + hasard(s, count);
    precedent = j;
    while (e.ordre[j] != EtatSerie::vide) j = j < count ? j + 1 : 1;
    e.ordre[j] = i;
  }
  e.rang = 1;
}

void initCompteurs(EtatSerie& e) {
  e.questions = 0;
  e.justes = 0;
  e.fausses = 0;
  e.abandons = 0;
  e.moyenne = EtatSerie::pasDeNote;
  e.enattente = false;
  e.reflexion = 0;
}

void initSerie(EtatSerie& e, Systeme& s) {
  initCompteurs(e);
  permute(e, s, taillePasse);
}

std::int32_t prendTon(EtatSerie& e, Systeme& s) {
  if (e.rang < 1 || e.rang > taillePasse) permute(e, s, taillePasse);  // no order yet
  do {
    e.ton = e.ordre[e.rang];
    e.rang += 1;
    if (e.rang == taillePasse + 1) permute(e, s, taillePasse);
  } while (e.niveau == 1 && !dansArmure3(e.ton));
  return e.ton;
}
