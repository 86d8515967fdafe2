#include "Affichage.h"

#include "TexteNombre.h"

namespace {
std::string texteMoyenne(const EtatSerie& e, const FormatsRegionaux& f) {
  return texteNombre(e.moyenne, 5, f.separateurDecimal);
}
}  // namespace

TextesAffiche textesAffiche(const EtatSerie& e, const FormatsRegionaux& f) {
  TextesAffiche t;
  t.label3 = "Questions: " + texteEntier(e.questions);
  t.label4 = "Justes : " + texteEntier(e.justes);
  t.label5 = "Fausses : " + texteEntier(e.fausses);
  t.label6 = "Abandons : " + texteEntier(e.abandons);
  t.label7 = "Réflexion moy.: ";  // the average shows only after a judgement
  t.label8 = "Note  :";
  if (e.moyenne != EtatSerie::pasDeNote) t.label8 += texteMoyenne(e, f);
  return t;
}

TextesNote calculeNote(EtatSerie& e, const FormatsRegionaux& f) {
  TextesNote t;
  // Answers and give-ups, not questions, make the grade. A window reset in the
  // middle of an ask can leave a judgement without a counted question, or (in
  // principle) a call before any judgement: never divide by zero then.
  const std::int64_t jugements = std::int64_t{e.justes} + e.fausses + e.abandons;
  if (jugements > 0) e.moyenne = static_cast<double>(20 * std::int64_t{e.justes}) / static_cast<double>(jugements);
  t.label8 = "Moyenne  : ";
  if (e.moyenne != EtatSerie::pasDeNote) t.label8 += texteMoyenne(e, f);

  if (!e.enattente) e.reflexion += e.fin - e.debut;

  t.label7 = "Réflexion moy.: ";
  if (e.questions > 0)
    t.label7 += texteNombre(e.reflexion / e.questions, 4, f.separateurDecimal) + " sec.";
  return t;
}
