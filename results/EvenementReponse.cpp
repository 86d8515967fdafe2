#include "EvenementReponse.h"

std::optional<GenreEvenement> evenementNomme(std::string_view nom) {
  // The five names start with five different letters: one look, then one comparison.
  for (std::size_t i = 0; i < nomsEvenements.size(); ++i)
    if (!nom.empty() && nomsEvenements[i][0] == nom[0]) {
      if (nomsEvenements[i] == nom) return static_cast<GenreEvenement>(i);
      return std::nullopt;
    }
  return std::nullopt;
}
