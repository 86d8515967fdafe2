/*
 * Checks the table of the 24 keys: tonics, the armure3 bit set, and the three texts of each key
 * (legende, nom, parle). Keys 1 to 12 are major and 13 to 24 the minor keys on the same tonics.
 * The spoken names are checked by rebuilding them from the written ones: notesDe extracts the
 * notes, enMots puts each into words, and the result must occur in parle.
 */
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "Tonalites.h"

TEST(Tonalites, TonicsSplitAtSiOneSemitoneBelowDo) {
  struct Cas { int cle, tonique; };
  for (const Cas c : {Cas{1, 60}, {13, 60}, {11, 70}, {23, 70}, {12, 59}, {24, 59}, {10, 69}, {22, 69}})
    EXPECT_EQ(toniqueDe(c.cle), c.tonique) << "key " << c.cle;
}

TEST(Tonalites, Armure3HoldsFifteenKeysWithMiMajeur) {
  EXPECT_EQ(std::popcount(armure3), 15);
  // Bit k stands for key k, so bit 0 and the bits from 25 up must stay clear.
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
    // These two break the rule caption plus mode, and are checked by hand above.
    if (cle == 11 || cle == 12) continue;
    const auto suffixe = estMajeur(cle) ? " Majeur" : " mineur";
    EXPECT_EQ(std::string(tonalite(cle).legende) + suffixe, tonalite(cle).nom) << cle;
  }
  EXPECT_EQ(tonalite(3).nom, "RE Majeur");
  EXPECT_EQ(tonalite(15).nom, "RE mineur");
}

namespace {
// "DO#" -> "do dièse", "SIb" -> "si bémol", "RE" -> "ré": how a note written
// on a button reads in words.
std::string enMots(std::string note) {
  std::string suffixe;
  if (note.size() > 2 && note.back() == '#') suffixe = " dièse";
  if (note.size() > 2 && note.back() == 'b') suffixe = " bémol";
  if (!suffixe.empty()) note.pop_back();
  const std::pair<const char*, const char*> syllabes[] = {{"DO", "do"}, {"RE", "ré"},   {"MI", "mi"}, {"FA", "fa"},
                                                          {"SOL", "sol"}, {"LA", "la"}, {"SI", "si"}};
  for (const auto& [ecrite, dite] : syllabes)
    if (note == ecrite) return dite + suffixe;
  ADD_FAILURE() << "unknown note " << note;
  return {};
}

// The notes of a caption or a give-up name: "LA# ou SIb Majeur" -> LA#, SIb.
std::vector<std::string> notesDe(std::string_view texte) {
  std::vector<std::string> notes;
  std::string mot;
  // The added blank ends the last word, which would otherwise never be pushed. Blanks in a row, as
  // a caption ending in one produces, leave mot empty and add nothing.
  for (const char c : std::string(texte) + " ") {
    if (c != ' ') {
      mot += c;
      continue;
    }
    if (!mot.empty() && mot != "ou" && mot != "Majeur" && mot != "mineur") notes.push_back(mot);
    mot.clear();
  }
  return notes;
}
}  // namespace

TEST(Tonalites, SpokenNamesSayEveryWrittenNoteAndTheModeAndAreAllDistinct) {
  std::set<std::string_view> vus;
  for (int cle = 1; cle <= 24; ++cle) {
    SCOPED_TRACE(cle);
    std::string parle(tonalite(cle).parle);
    ASSERT_FALSE(parle.empty());
    EXPECT_TRUE(parle[0] >= 'A' && parle[0] <= 'Z') << parle;  // a sentence for the reader
    const std::string mode = estMajeur(cle) ? " majeur" : " mineur";
    EXPECT_TRUE(parle.ends_with(mode)) << parle;
    // enMots gives lower case, so the capital must go before the search; parle is a copy, and the
    // table's text stays as it was.
    parle[0] = static_cast<char>(parle[0] - 'A' + 'a');
    // Both texts are needed: for key 12 only the caption holds DOb, for key 11 only the name holds
    // LA#.
    for (const std::string_view ecrit : {tonalite(cle).legende, tonalite(cle).nom})
      for (const auto& note : notesDe(ecrit))
        EXPECT_NE(parle.find(enMots(note)), std::string::npos) << parle << " lacks " << note;
    EXPECT_TRUE(vus.insert(tonalite(cle).parle).second) << "twice: " << parle;
  }
  EXPECT_EQ(tonalite(2).parle, "Do dièse ou ré bémol majeur");
  EXPECT_EQ(tonalite(22).parle, "La mineur");
}
