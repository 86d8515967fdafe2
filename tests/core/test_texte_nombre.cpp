#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "TexteNombre.h"

namespace {
struct Ligne {
  double valeur;
  const char* cinq;
  const char* quatre;
};
}  // namespace

TEST(TexteNombre, GeneralNotationCutWithoutRounding) {
  const Ligne table[] = {
      {20, "20", "20"},
      {0, "0", "0"},
      {-0.0, "0", "0"},
      {17.5, "17.5", "17.5"},
      {40.0 / 3, "13.33", "13.3"},
      {20.0 / 3, "6.666", "6.66"},
      {100.0 / 7, "14.28", "14.2"},
      {20.0 / 21, "0.952", "0.95"},
      {123.5, "123.5", "123."},
      {-3.5, "-3.5", "-3.5"},
      {0.00001, "1E-5", "1E-5"},
      {0.9999999999999999, "1", "1"},  // rounds to 15 digits before the cut
      {78.0 / 9, "8.666", "8.66"},
      {0.0012, "0.001", "0.00"},
      {1e20, "1E20", "1E20"},
      {-1.5e-7, "-1.5E", "-1.5"},
  };
  for (const auto& l : table) {
    EXPECT_EQ(texteNombre(l.valeur, 5, "."), l.cinq) << l.valeur;
    EXPECT_EQ(texteNombre(l.valeur, 4, "."), l.quatre) << l.valeur;
  }
}

TEST(TexteNombre, FifteenSignificantDigitsUncut) {
  EXPECT_EQ(texteNombre(40.0 / 3, 100, "."), "13.3333333333333");
  EXPECT_EQ(texteNombre(123456789012345678.0, 100, "."), "1.23456789012346E17");
  EXPECT_EQ(texteNombre(100000, 100, "."), "100000");
  EXPECT_EQ(texteNombre(0.000123, 100, "."), "0.000123");
  EXPECT_EQ(texteNombre(0.0000123, 100, "."), "1.23E-5");
}

TEST(TexteNombre, RegionalSeparatorCountsAsOneCharacter) {
  EXPECT_EQ(texteNombre(40.0 / 3, 5, ","), "13,33");
  EXPECT_EQ(texteNombre(123.5, 4, ","), "123,");
  // A two-byte separator (U+066B, the Arabic decimal separator) is one character.
  EXPECT_EQ(texteNombre(40.0 / 3, 5, "\u066B"), "13\u066B33");
  EXPECT_EQ(texteNombre(123.5, 4, "\u066B"), "123\u066B");
  EXPECT_EQ(texteNombre(0.00001, 5, "\u066B"), "1E-5");
  EXPECT_EQ(texteNombre(0.5, 3, ""), "0.5");  // no regional separator: a full stop
}

TEST(TexteNombre, IgnoresTheProcessLocale) {
  // The window toolkit sets the process locale from the environment; a locale
  // with another separator must not change the text.
  const char* avant = std::setlocale(LC_ALL, nullptr);
  const std::string sauve = avant != nullptr ? avant : "C";
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(texteNombre(17.5, 5, ","), "17,5");
  EXPECT_EQ(texteEntier(1234567), "1234567");
  EXPECT_EQ(texteEntier(-42), "-42");
  std::setlocale(LC_ALL, sauve.c_str());
}
