#include "Audition.h"

#include <array>

#include "Exercices.h"
#include "Tonalites.h"
#include "Umidi.h"

namespace {
using Voicing = std::array<int, 4>;
// Semitones above the tonic, lowest note first: [mode][inversion].
constexpr std::array<std::array<Voicing, 3>, 2> voicings{{
    {{{0, 4, 7, 12}, {4, 7, 12, 16}, {7, 12, 16, 19}}},  // major
    {{{0, 3, 7, 12}, {3, 7, 12, 15}, {7, 12, 15, 19}}},  // minor
}};

std::string deuxChiffres(int note) {
  return {static_cast<char>('0' + note / 10 % 10), static_cast<char>('0' + note % 10)};
}

// How the question's exercise is played; an unknown number plays nothing after the A.
const Exercice* exerciceDe(const EtatSerie& etat) {
  return etat.exercice >= 1 && etat.exercice <= nombreExercices ? &exercice(etat.exercice) : nullptr;
}

// The note string of the chord figure of the arpeggio and block exercises.
std::string accordDe(const EtatSerie& etat, bool renverse) {
  const int position = renverse && etat.renversement >= 0 && etat.renversement <= 2 ? etat.renversement : 0;
  const Voicing& v = voicings[estMajeur(etat.ton) ? 0 : 1][static_cast<std::size_t>(position)];
  std::string accord;
  for (const int d : v) accord += deuxChiffres(etat.tonique + d);
  return accord;
}
}  // namespace

void Audition(EtatSerie& etat, const std::function<void(const std::string&)>& ecritLabel9) {
  if (Midi == nullptr) return;
  TMidi::Figure figure;  // the avalanche goes on with the A's timeline
  // The A at 0, its Note Off at 500 ms, the figure from 1300 ms: one fixed figure.
  Partition question;
  question.note(69, 500);
  question.pause(800);
  const Exercice* ex = exerciceDe(etat);
  const Jeu jeu = ex != nullptr ? ex->jeu : Jeu::rien;
  if (jeu == Jeu::arpege || jeu == Jeu::plaque) {
    etat.accord = accordDe(etat, ex->renversements);
    if (jeu == Jeu::arpege) {
      for (const std::uint8_t n : notesDe(etat.accord)) question.note(n, 500);
    } else {
      question.accord(notesDe(etat.accord), 500);
    }
  }
  // The caption as a mark at the figure's start: an output that renders ahead
  // has the figure in hand before the caption is measured and laid out (its
  // font's first use can take milliseconds); note by note, it still comes
  // before the A.
  Midi->Joue(question, {{std::chrono::milliseconds(0), [&] { ecritLabel9("Voici le LA"); }},
                        {std::chrono::milliseconds(1300), [&] { ecritLabel9(""); }}});
  if (jeu == Jeu::avalanche) avalanchesmaj(etat, etat.ton);
}
