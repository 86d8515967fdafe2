#include "TexteNombre.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// The number in general notation, uncut. std::to_chars is the one formatter
// used: it never looks at the process locale, which the window toolkit sets.
std::string notationGenerale(double v, const std::string& separateur) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0";  // -0 as well

  // d.dddddddddddddde±xx: the value rounded to 15 significant digits.
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::scientific, 14);
  const std::string_view brut(tampon, static_cast<std::size_t>(r.ptr - tampon));

  const bool negatif = brut.front() == '-';
  const auto posE = brut.find('e');
  std::string chiffres;
  for (char c : brut.substr(0, posE))
    if (c >= '0' && c <= '9') chiffres += c;
  while (chiffres.size() > 1 && chiffres.back() == '0') chiffres.pop_back();
  int exposant = 0;
  const auto texteExposant = brut.substr(posE + 1);
  const char* debut = texteExposant.data() + (texteExposant.front() == '+' ? 1 : 0);
  std::from_chars(debut, texteExposant.data() + texteExposant.size(), exposant);
  const int e = exposant + 1;  // v = 0.d1d2d3... × 10^e

  std::string texte = negatif ? "-" : "";
  const auto nb = static_cast<int>(chiffres.size());
  if (e >= 1 && e <= 15) {
    if (nb <= e) {
      texte += chiffres;
      texte.append(static_cast<std::size_t>(e - nb), '0');
    } else {
      texte += chiffres.substr(0, static_cast<std::size_t>(e));
      texte += separateur;
      texte += chiffres.substr(static_cast<std::size_t>(e));
    }
  } else if (e >= -3 && e <= 0) {
    texte += "0";
    texte += separateur;
    texte.append(static_cast<std::size_t>(-e), '0');
    texte += chiffres;
  } else {
    texte += chiffres.front();
    if (nb > 1) {
      texte += separateur;
      texte += chiffres.substr(1);
    }
    texte += 'E';
    texte += texteEntier(e - 1);
  }
  return texte;
}

// The first n characters of a UTF-8 text (a separator may take several bytes).
std::string premiersCaracteres(const std::string& texte, std::size_t n) {
  std::size_t compte = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const auto octet = static_cast<unsigned char>(texte[i]);
    if ((octet & 0xC0) != 0x80) {  // first byte of a character
      if (compte == n) return texte.substr(0, i);
      ++compte;
    }
  }
  return texte;
}

}  // namespace

std::string texteEntier(std::int64_t v) {
  char tampon[24];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
  return {tampon, r.ptr};
}

std::string texteNombre(double v, std::size_t n, const std::string& separateur) {
  return premiersCaracteres(notationGenerale(v, separateur.empty() ? "." : separateur), n);
}
