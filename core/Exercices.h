#pragma once
// The six exercises and the two levels: one table each, read by the window
// (menu captions, the exercise and level labels), by the playback (how the
// figure is played) and by the results file (the texts of a line).
// Texts are UTF-8.
#include <cstdint>
#include <span>
#include <string_view>

// How a question of an exercise sounds after the reference A.
enum class Jeu {
  arpege,     // the chord's notes one after the other
  plaque,     // the chord's notes together
  avalanche,  // the avalanche of dyads of the key
  rien,       // nothing after the A and its pause
};

struct Exercice {
  std::int32_t numero;        // 1..6, as kept in EtatSerie::exercice
  std::string_view menu;      // caption of its item in the settings menu
  std::string_view libelle;   // text of the exercise label once chosen
  std::string_view resultat;  // its text in a results line, comma included
  Jeu jeu;
  bool renversements;         // the chord is played in a drawn inversion
};

constexpr int nombreExercices = 6;

// Exercises 1..6 in menu order.
std::span<const Exercice> exercices();

// Exercise numero; any other number reads as exercise 1, as the results
// line always did.
const Exercice& exercice(std::int32_t numero);

struct Niveau {
  std::int32_t numero;        // 1..2, as kept in EtatSerie::niveau
  std::string_view menu;      // caption of its item in the settings menu
  std::string_view libelle;   // text of the level label once chosen
  std::string_view resultat;  // its text in a results line, comma included
};

constexpr int nombreNiveaux = 2;

// Levels 1..2 in menu order.
std::span<const Niveau> niveaux();

// Level numero; anything but 2 reads as level 1, as the results line always did.
const Niveau& niveau(std::int32_t numero);
