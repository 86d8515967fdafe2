/*
 * Builds the whole CSV in one string, learner by learner, with one row for each series the filter
 * keeps. champ and decimal format the single fields.
 */
#include "ExportCsv.h"

#include <charconv>

#include "Exercices.h"
#include "TexteNombre.h"

void champ(std::string& sortie, std::string_view texte) {
  if (texte.find_first_of(",\"\r\n") == std::string_view::npos) {
    sortie += texte;
    return;
  }
  sortie += '"';
  for (char c : texte) {
    // An inner quote is written twice: a"b becomes "a""b".
    if (c == '"') sortie += '"';
    sortie += c;
  }
  sortie += '"';
}

std::string decimal(double v) {
  // Fixed notation can be long: the largest double has 309 digits before the point, and tiny ones
  // need over 320 characters.
  char tampon[400];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed);
  return r.ec == std::errc() ? std::string(tampon, r.ptr) : std::string();
}

std::string exportCsv(std::span<const SeriesApprenant> apprenants, const Filtre& filtre) {
  std::string sortie = "apprenant,date,exercice,niveau,questions,justes,fausses,abandons,rapidite,note\n";
  for (const auto& a : apprenants)
    for (const SerieLue& s : a.series) {
      if (!filtre.garde(s)) continue;
      champ(sortie, a.etiquette);
      sortie += ',' + s.quand.iso() + ',';
      champ(sortie, exercice(s.exercice).libelle);
      sortie += ',';
      champ(sortie, niveau(s.niveau).libelle);
      sortie += ',' + texteEntier(s.questions) + ',' + texteEntier(s.justes) + ',' + texteEntier(s.fausses) + ',' +
                texteEntier(s.abandons) + ',';
      // A missing value leaves its field empty but keeps its comma, so the row still has ten
      // columns.
      if (s.rapidite) sortie += decimal(*s.rapidite);
      sortie += ',';
      if (s.note) sortie += decimal(*s.note);
      sortie += '\n';
    }
  return sortie;
}
