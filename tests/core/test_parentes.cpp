// The kinds of wrong answer over every pair of keys, checked against a
// second description of the keys: their signatures on the circle of fifths
// and their tonics as MIDI notes, written out here by hand.
#include <gtest/gtest.h>

#include <map>

#include "Parentes.h"
#include "Tonalites.h"

namespace {
// Place of each key's signature on the circle of fifths (sharps positive,
// flats negative, mod 12), keys 1..24 in the order of the answer buttons.
constexpr int signature[25] = {0,
                               0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5,     // DO .. SI majeur
                               -3, 4, -1, -6, 1, -4, 3, -2, 5, 0, -5, 2};  // do .. si mineur

int mod12(int v) { return ((v % 12) + 12) % 12; }
}  // namespace

TEST(Parentes, EveryWrongPairFallsInExactlyOneKind) {
  std::map<Parente, int> compte;
  for (int d = 1; d <= 24; ++d)
    for (int r = 1; r <= 24; ++r) {
      const Parente p = parente(d, r);
      if (d == r) {
        EXPECT_EQ(p, Parente::identique);
        continue;
      }
      const bool memeMode = estMajeur(d) == estMajeur(r);
      const int pas = mod12(signature[d] - signature[r]);
      const int ecartTonique = mod12(toniqueDe(d) - toniqueDe(r));
      const bool relative = !memeMode && pas == 0;
      const bool parallele = !memeMode && ecartTonique == 0;
      const bool quinte = memeMode && (pas == 1 || pas == 11);
      const bool demiTon = memeMode && (ecartTonique == 1 || ecartTonique == 11);
      ASSERT_LE(relative + parallele + quinte + demiTon, 1) << d << " / " << r;
      const Parente attendue = relative    ? Parente::relative
                               : parallele ? Parente::parallele
                               : quinte    ? Parente::quinte
                               : demiTon   ? Parente::demiTon
                                           : Parente::autre;
      EXPECT_EQ(p, attendue) << "asked " << d << ", answered " << r;
      EXPECT_EQ(parente(r, d), p) << "the kinds are symmetric";
      ++compte[p];
    }
  // Each key has one relative, one parallel, two keys a fifth away, two a semitone away.
  EXPECT_EQ(compte[Parente::relative], 24);
  EXPECT_EQ(compte[Parente::parallele], 24);
  EXPECT_EQ(compte[Parente::quinte], 48);
  EXPECT_EQ(compte[Parente::demiTon], 48);
  EXPECT_EQ(compte[Parente::autre], 24 * 23 - 144);
}

TEST(Parentes, NamedCases) {
  struct Cas { int demande, repondu; Parente p; };
  for (const Cas c : {Cas{1, 22, Parente::relative},   // DO majeur / la mineur
                      Cas{22, 1, Parente::relative},
                      Cas{12, 21, Parente::relative},  // SI majeur / sol# mineur
                      Cas{1, 13, Parente::parallele},  // DO majeur / do mineur
                      Cas{1, 8, Parente::quinte},      // DO / SOL
                      Cas{1, 6, Parente::quinte},      // DO / FA
                      Cas{12, 1, Parente::demiTon},    // SI / DO across the octave
                      Cas{24, 13, Parente::demiTon},   // si / do mineur
                      Cas{1, 3, Parente::autre},
                      Cas{1, 14, Parente::autre}})     // DO majeur / do# mineur
    EXPECT_EQ(parente(c.demande, c.repondu), c.p) << c.demande << " / " << c.repondu;
}
