/*
 * Converts text between UTF-8 and Windows-1252 one character at a time. Towards the code page,
 * decode yields a code point that octetDe turns into one byte, searching haut for what belongs in
 * 0x80 to 0x9F. On the way back, a 256-entry table built from the same haut on first use supplies
 * the UTF-8 bytes directly. estUtf8 uses decode purely as a validator.
 */
#include "Windows1252.h"

#include <array>
#include <cstdint>

namespace {

// Bytes 0x80..0x9F of the code page; 0 where the code page has no character.
constexpr std::array<char32_t, 32> haut = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char octetDe(char32_t c) {
  // Outside 0x80..0x9F, byte and code point are equal, so U+00E9 is 0xE9; U+0081 falls through,
  // matches nothing in haut and ends as "?".
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < haut.size(); ++i)
    if (haut[i] == c && c != 0) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one UTF-8 character at s[i], moving i past it; 0xFFFFFFFF when malformed.
char32_t decode(std::string_view s, std::size_t& i) {
  constexpr char32_t invalide = 0xFFFFFFFF;
  const auto o = static_cast<unsigned char>(s[i++]);
  if (o < 0x80) return o;
  int suite = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if ((o & 0xE0) == 0xC0) {
    suite = 1, c = o & 0x1Fu, minimum = 0x80;
  } else if ((o & 0xF0) == 0xE0) {
    suite = 2, c = o & 0x0Fu, minimum = 0x800;
  } else if ((o & 0xF8) == 0xF0) {
    suite = 3, c = o & 0x07u, minimum = 0x10000;
  } else {
    return invalide;
  }
  for (int k = 0; k < suite; ++k) {
    // A byte that is not a continuation is left unread, so the next call starts on it: E2 41 gives
    // one failure, then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return invalide;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return invalide;
  return c;
}

}  // namespace

std::string versWindows1252(std::string_view utf8) {
  std::string octets;
  // Each decode consumes at least one byte and yields exactly one, so this capacity suffices.
  octets.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) octets += octetDe(decode(utf8, i));
  return octets;
}

std::string depuisWindows1252(std::string_view octets) {
  std::string utf8;
  ajouteDepuisWindows1252(octets, utf8);
  return utf8;
}

namespace {
// Each byte of the code page in UTF-8: its length and its bytes.
struct Utf8DeOctet {
  std::array<std::array<char, 3>, 256> octets{};
  std::array<unsigned char, 256> longueur{};
  Utf8DeOctet() {
    for (int o = 0; o < 256; ++o) {
      char32_t c = static_cast<char32_t>(o);
      if (o >= 0x80 && o <= 0x9F) c = haut[static_cast<std::size_t>(o - 0x80)] != 0 ? haut[static_cast<std::size_t>(o - 0x80)] : 0xFFFD;
      auto& b = octets[static_cast<std::size_t>(o)];
      auto& n = longueur[static_cast<std::size_t>(o)];
      if (c < 0x80) {
        b[0] = static_cast<char>(c), n = 1;
      } else if (c < 0x800) {
        b[0] = static_cast<char>(0xC0 | (c >> 6)), b[1] = static_cast<char>(0x80 | (c & 0x3F)), n = 2;
      } else {
        // Byte 0x80 is U+20AC and comes out as E2 82 AC.
        b[0] = static_cast<char>(0xE0 | (c >> 12)), b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (c & 0x3F)), n = 3;
      }
    }
  }
};
}  // namespace

void ajouteDepuisWindows1252(std::string_view octets, std::string& utf8) {
  static const Utf8DeOctet table;
  const std::size_t debut = utf8.size();
  // Resizing may move the buffer, so octets must not view utf8 itself.
  utf8.resize(debut + octets.size() * 3);  // three bytes at most per character
  char* p = utf8.data() + debut;
  for (const char octet : octets) {
    const auto o = static_cast<unsigned char>(octet);
    if (o < 0x80) {
      *p++ = octet;
      continue;
    }
    const auto& b = table.octets[o];
    const unsigned n = table.longueur[o];
    // All three bytes are copied whatever the length; those past n are overwritten by the next
    // character or cut by the final resize.
    p[0] = b[0], p[1] = b[1], p[2] = b[2];
    p += n;
  }
  utf8.resize(static_cast<std::size_t>(p - utf8.data()));
}

bool estUtf8(std::string_view octets) {
  for (std::size_t i = 0; i < octets.size();) {
    if (static_cast<unsigned char>(octets[i]) < 0x80) {
      ++i;
      continue;
    }
    if (decode(octets, i) == 0xFFFFFFFF) return false;
  }
  return true;
}
