#include <gtest/gtest.h>

#include <bit>

#include "Tonalites.h"

TEST(Tonalites, TonicsSplitAtSiOneSemitoneBelowDo) {
  struct Cas { int cle, tonique; };
  for (const Cas c : {Cas{1, 60}, {13, 60}, {11, 70}, {23, 70}, {12, 59}, {24, 59}, {10, 69}, {22, 69}})
    EXPECT_EQ(toniqueDe(c.cle), c.tonique) << "key " << c.cle;
}

TEST(Tonalites, Armure3HoldsFifteenKeysWithMiMajeur) {
  EXPECT_EQ(std::popcount(armure3), 15);
  EXPECT_EQ(armure3 & 1u, 0u);
  EXPECT_EQ(armure3 >> 25, 0u);
  for (int cle : {5, 24, 1, 11}) EXPECT_TRUE(dansArmure3(cle)) << cle;
  for (int cle : {9, 14, 18, 2, 12}) EXPECT_FALSE(dansArmure3(cle)) << cle;
}

TEST(Tonalites, CaptionsAndNamesDifferOnlyForSibAndSi) {
  EXPECT_EQ(tonalite(11).legende, "SIb");
  EXPECT_EQ(tonalite(11).nom, "LA# ou SIb Majeur");
  EXPECT_EQ(tonalite(12).legende, "SI ou DOb ");
  EXPECT_EQ(tonalite(12).nom, "SI Majeur");
  for (int cle = 1; cle <= 24; ++cle) {
    if (cle == 11 || cle == 12) continue;
    const auto suffixe = estMajeur(cle) ? " Majeur" : " mineur";
    EXPECT_EQ(std::string(tonalite(cle).legende) + suffixe, tonalite(cle).nom) << cle;
  }
  EXPECT_EQ(tonalite(3).nom, "RE Majeur");
  EXPECT_EQ(tonalite(15).nom, "RE mineur");
}
