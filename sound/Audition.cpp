#include "Audition.h"

#include <array>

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

// The note string of the chord figure of exercises 1 to 4.
std::string accordDe(const EtatSerie& etat) {
  const bool renverse = etat.exercice == 3 || etat.exercice == 4;
  const int position = renverse && etat.renversement >= 0 && etat.renversement <= 2 ? etat.renversement : 0;
  const Voicing& v = voicings[estMajeur(etat.ton) ? 0 : 1][static_cast<std::size_t>(position)];
  std::string accord;
  for (const int d : v) accord += deuxChiffres(etat.tonique + d);
  return accord;
}
}  // namespace

void Audition(EtatSerie& etat, const std::function<void(const std::string&)>& ecritLabel9) {
  if (Midi == nullptr) return;
  TMidi::Figure figure;  // the A at 0, its Note Off at 500 ms, the figure from 1300 ms
  ecritLabel9("Voici le LA");
  Midi->JoueNote(69, 500);
  TMidi::Pause(800);
  ecritLabel9("");
  switch (etat.exercice) {
    case 1:
    case 3:
      etat.accord = accordDe(etat);
      Midi->JoueArpege(etat.accord, 500);
      break;
    case 2:
    case 4:
      etat.accord = accordDe(etat);
      Midi->JoueAccord(etat.accord, 500);
      break;
    case 6:
      avalanchesmaj(etat, etat.ton);
      break;
    default:  // 5: the A and the pause only
      break;
  }
}
