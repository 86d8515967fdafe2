/*
 * Builds the summary of a series as one string without a line end, numbers and date following the
 * regional formats given.
 */
#include "LigneResultat.h"

#include "DateRegionale.h"
#include "Exercices.h"
#include "TexteNombre.h"

std::string ligneResultat(const EtatSerie& e, const HeureLocale& maintenant, const FormatsRegionaux& f) {
  std::string l = texteDateHeure(maintenant, f);
  l += " Reconnaissance auditive de tonalités ";
  l += exercice(e.exercice).resultat;
  l += niveau(e.niveau).resultat;
  l += ", Questions: " + texteEntier(e.questions);
  l += ", Justes: " + texteEntier(e.justes);
  l += ", Fausses: " + texteEntier(e.fausses);
  l += ", Abandons: " + texteEntier(e.abandons);
  // Mean thinking time per question: 12 over 4 questions gives 3. With no question it is 0,
  // without dividing.
  const double vitesse = e.questions > 0 ? e.reflexion / e.questions : 0;
  l += ", Rapidité: " + texteNombre(vitesse, 4, f.separateurDecimal) + " sec.";
  // pasDeNote marks a missing mark, so it is tested before being printed as a number.
  if (e.moyenne == EtatSerie::pasDeNote)
    l += ", Pas de notation";
  else
    l += ", Note: " + texteNombre(e.moyenne, 5, f.separateurDecimal);
  return l;
}
