/*
 * Holds the constant tables of exercises and levels and looks entries up by number. The spans and
 * references handed out point into these tables, which live as long as the program, so callers may
 * keep them.
 */
#include "Exercices.h"

#include <array>

namespace {
// Rows must stay in numero order from 1 without gaps, because exercice() takes numero - 1 as the
// index.
constexpr std::array<Exercice, nombreExercices> tableExercices{{
    {1, "Accords arpégés", "Accords arpégés", ", Accords arpégés", Jeu::arpege, false},
    {2, "Accords plaqués", "Accords plaqués", ", Accords plaqués", Jeu::plaque, false},
    {3, "Renversements arpégés", "Renversements arpégés", ", avec renversements arpégés", Jeu::arpege, true},
    {4, "Renversements plaqués", "Renversements plaqués", ", avec renversements plaqués", Jeu::plaque, true},
    {5, "Fin de phrases", "Fin de phrases", ", fin de phrases", Jeu::rien, false},
    {6, "Avalanches", "Avalanches", ", Avalanches", Jeu::avalanche, false},
}};

constexpr std::array<Niveau, nombreNiveaux> tableNiveaux{{
    {1, "-> 3 altérations à l'armure", "jusqu'à 3 altérations", ", jusqu'à 3 altérations"},
    {2, "Toutes les armures", "Toutes armures", ", toutes tonalités"},
}};
}  // namespace

std::span<const Exercice> exercices() { return tableExercices; }

// The range is checked before the index is formed, so 0 or 7 gives the first row.
const Exercice& exercice(std::int32_t numero) {
  return numero >= 1 && numero <= nombreExercices ? tableExercices[static_cast<std::size_t>(numero - 1)]
                                                  : tableExercices[0];
}

std::span<const Niveau> niveaux() { return tableNiveaux; }

const Niveau& niveau(std::int32_t numero) { return numero == 2 ? tableNiveaux[1] : tableNiveaux[0]; }
