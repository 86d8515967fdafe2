/*
 * Checks the conversions between UTF-8 and Windows-1252 in both directions, and the UTF-8
 * validator: first a table of expected bytes, then a round trip over the 256 byte values, then a
 * table of valid and invalid sequences.
 */
#include <gtest/gtest.h>

#include "Windows1252.h"

TEST(Windows1252, RealCodePageAndQuestionMarkForTheRest) {
  struct Cas {
    const char* utf8;
    const char* octets;
  };
  // One question mark stands for a whole character, not for each of its bytes: the four-byte
  // character in the last row gives a single one.
  const Cas cas[] = {
      {"Résultat à é", "R\xE9sultat \xE0 \xE9"},
      {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"},
      {"‘’“”•–—˜™š›œžŸ", "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
      {"\u00A0ÿ", "\xA0\xFF"},
      {"午後 Ω", "?? ?"},       // not in the code page
      {"\u0081\u009D", "??"},   // C1 controls are not characters of the code page
      {"a\xE9z", "a?z"},        // malformed UTF-8
      {"\xF0\x9F\x8E\xB5!", "?!"},
  };
  for (const auto& c : cas) EXPECT_EQ(versWindows1252(c.utf8), c.octets) << c.utf8;
}

TEST(Windows1252, EveryDefinedByteReadsBackToItself) {
  int indefinis = 0;
  for (int o = 0; o < 256; ++o) {
    // Built by count, so that byte 0 makes a one-character string and not an empty one.
    const std::string octet(1, static_cast<char>(o));
    const std::string utf8 = depuisWindows1252(octet);
    EXPECT_TRUE(estUtf8(utf8)) << o;
    if (utf8 == "\uFFFD")
      ++indefinis;
    else
      EXPECT_EQ(versWindows1252(utf8), octet) << o;
  }
  EXPECT_EQ(indefinis, 5);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D
  EXPECT_EQ(depuisWindows1252("R\xE9sultat \x80"), "Résultat €");
}

TEST(Windows1252, Utf8Validity) {
  struct Cas {
    const char* octets;
    bool valide;
  };
  // The surrogate row would decode to U+D800, the one after it to U+110000.
  const Cas cas[] = {
      {"", true},          {"abc", true},        {"Résultat", true},  {"午後", true},
      {"R\xE9s", false},   {"\xC3", false},      {"\xC0\xAF", false},  // truncated, overlong
      {"\xED\xA0\x80", false},                   // surrogate
      {"\xF4\x90\x80\x80", false},               // beyond U+10FFFF
  };
  for (const auto& c : cas) EXPECT_EQ(estUtf8(c.octets), c.valide) << c.octets;
}
