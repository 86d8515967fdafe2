/*
 * Walks the text once from left to right: echappe asks longueurUtf8 how long the character at the
 * current byte is, copies it whole or writes an escape, and advances by what it consumed.
 */
#include "Echappe.h"

namespace {

constexpr char hexa[] = "0123456789ABCDEF";

void ajouteHexa(std::string& sortie, unsigned v, int chiffres) {
  for (int k = chiffres - 1; k >= 0; --k) sortie += hexa[(v >> (4 * k)) & 0xF];
}

bool suite(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 character at the head of `t`; 0 when none.
std::size_t longueurUtf8(std::string_view t) {
  const auto o = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  // Reads the first byte unchecked, so t must not be empty; the loop in echappe guarantees it.
  const unsigned char c = o(0);
  if (c < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, so the range starts at C2.
  if (c >= 0xC2 && c <= 0xDF) return t.size() >= 2 && suite(o(1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (t.size() < 3 || !suite(o(1)) || !suite(o(2))) return 0;
    if (c == 0xE0 && o(1) < 0xA0) return 0;  // overlong
    if (c == 0xED && o(1) >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (t.size() < 4 || !suite(o(1)) || !suite(o(2)) || !suite(o(3))) return 0;
    if (c == 0xF0 && o(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && o(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string echappe(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto c = static_cast<unsigned char>(texte[i]);
    const std::size_t n = longueurUtf8(texte.substr(i));
    if (n == 0) {  // not UTF-8: the byte itself
      sortie += "\\x";
      ajouteHexa(sortie, c, 2);
      // Only one byte is consumed, so reading resumes at the very next one: E2 82 41 becomes
      // \xE2\x82A.
      ++i;
    } else if (n == 1 && (c < 0x20 || c == 0x7F) && c != '\t') {
      sortie += "\\x";
      ajouteHexa(sortie, c, 2);
      ++i;
    } else if (n == 1 && c == '\\') {
      // Doubled so that a backslash in the text cannot pass for an escape.
      sortie += "\\\\";
      ++i;
    } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(texte[i + 1]) < 0xA0) {  // U+0080..U+009F
      sortie += "\\u00";
      // After C2 the second byte equals the code point: C2 9B is U+009B.
      ajouteHexa(sortie, static_cast<unsigned char>(texte[i + 1]), 2);
      i += 2;
    } else {
      sortie += texte.substr(i, n);
      i += n;
    }
  }
  return sortie;
}
