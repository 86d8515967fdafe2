#include "LigneResultat.h"

#include "DateRegionale.h"
#include "TexteNombre.h"

namespace {
const char* texteExercice(std::int32_t exercice) {
  switch (exercice) {
    case 2: return ", Accords plaqués";
    case 3: return ", avec renversements arpégés";
    case 4: return ", avec renversements plaqués";
    case 5: return ", fin de phrases";
    case 6: return ", Avalanches";
    default: return ", Accords arpégés";
  }
}
}  // namespace

std::string ligneResultat(const EtatSerie& e, const HeureLocale& maintenant, const FormatsRegionaux& f) {
  std::string l = texteDateHeure(maintenant, f);
  l += " Reconnaissance auditive de tonalités ";
  l += texteExercice(e.exercice);
  l += e.niveau == 2 ? ", toutes tonalités" : ", jusqu'à 3 altérations";
  l += ", Questions: " + texteEntier(e.questions);
  l += ", Justes: " + texteEntier(e.justes);
  l += ", Fausses: " + texteEntier(e.fausses);
  l += ", Abandons: " + texteEntier(e.abandons);
  const double vitesse = e.questions > 0 ? e.reflexion / e.questions : 0;
  l += ", Rapidité: " + texteNombre(vitesse, 4, f.separateurDecimal) + " sec.";
  if (e.moyenne == 21)
    l += ", Pas de notation";
  else
    l += ", Note: " + texteNombre(e.moyenne, 5, f.separateurDecimal);
  return l;
}
