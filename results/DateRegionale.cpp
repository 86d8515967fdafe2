/*
 * Expands strftime-style formats by hand, with the separators, order and morning or afternoon
 * marks of the given regional formats. developpe() walks the format once and appends to a shared
 * output string; composite conversions such as %T or %x call it again on another format.
 * texteDateHeure() joins the expanded date and time.
 */
#include "DateRegionale.h"

#include "TexteNombre.h"

namespace {

// A number on `largeur` digits, padded as the conversion's flag asks:
// '0' with zeros, '_' with blanks, '-' not at all.
std::string nombre(int v, std::size_t largeur, char remplissage) {
  std::string t = texteEntier(v);
  // The width is a minimum: 5 on two digits gives "05" or " 5", while 2026 is never cut.
  if (remplissage != '-' && t.size() < largeur) t.insert(0, largeur - t.size(), remplissage == '_' ? ' ' : '0');
  return t;
}

// Midnight and noon both read 12, and 13 reads 1.
int heure12(int heure) { return heure % 12 == 0 ? 12 : heure % 12; }

void developpe(const std::string& format, const HeureLocale& h, const FormatsRegionaux& f, std::string& sortie,
               int profondeur) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A lone % at the very end has no conversion to read, so it is copied as ordinary text.
    if (format[i] != '%' || i + 1 >= format.size()) {
      sortie += format[i];
      continue;
    }
    ++i;
    char drapeau = 0;  // GNU flags: no padding, blanks, zeros
    if (format[i] == '-' || format[i] == '_' || format[i] == '0') drapeau = format[i++];
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;  // alternative digits or era: ours
    // The flag or modifier was the last character, as in "%-": stop before format[i] reads past
    // the end.
    if (i >= format.size()) break;
    // A flag in the format wins over the conversion's own padding: on the 5th, %d gives "05", %-d
    // gives "5" and %_d gives " 5".
    const auto pad = [&](char defaut) { return drapeau != 0 ? drapeau : defaut; };
    // A regional format may name itself, for instance a formatDate holding %x; the depth limit
    // ends that recursion, and deeper expansions add nothing.
    const auto sous = [&](const std::string& s) {
      if (profondeur < 4) developpe(s, h, f, sortie, profondeur + 1);
    };
    switch (format[i]) {
      case 'd': sortie += nombre(h.jour, 2, pad('0')); break;
      case 'e': sortie += nombre(h.jour, 2, pad('_')); break;
      case 'm': sortie += nombre(h.mois, 2, pad('0')); break;
      case 'y': sortie += nombre(h.annee % 100, 2, pad('0')); break;
      case 'Y': sortie += nombre(h.annee, 1, pad('0')); break;
      case 'C': sortie += nombre(h.annee / 100, 2, pad('0')); break;
      case 'H': sortie += nombre(h.heure, 2, pad('0')); break;
      case 'k': sortie += nombre(h.heure, 2, pad('_')); break;
      case 'I': sortie += nombre(heure12(h.heure), 2, pad('0')); break;
      case 'l': sortie += nombre(heure12(h.heure), 2, pad('_')); break;
      case 'M': sortie += nombre(h.minute, 2, pad('0')); break;
      case 'S': sortie += nombre(h.seconde, 2, pad('0')); break;
      case 'p': sortie += h.heure < 12 ? f.matin : f.apresMidi; break;
      case 'P': {
        std::string marque = h.heure < 12 ? f.matin : f.apresMidi;
        // Only ASCII letters are lowered, on a copy, so the bytes of accented UTF-8 letters stay
        // intact.
        for (auto& c : marque)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        sortie += marque;
        break;
      }
      case 'T': sous("%H:%M:%S"); break;
      case 'R': sous("%H:%M"); break;
      case 'D': sous("%m/%d/%y"); break;
      case 'F': sous("%Y-%m-%d"); break;
      case 'r': sous(f.formatHeureAmPm); break;
      case 'x': sous(f.formatDate); break;
      case 'X': sous(f.formatHeure); break;
      case 'n': sortie += '\n'; break;
      case 't': sortie += '\t'; break;
      case '%': sortie += '%'; break;
      default:  // a conversion a short date or time never uses: kept as written
        sortie += '%';
        sortie += format[i];
    }
  }
}

}  // namespace

std::string formateHeureLocale(const std::string& format, const HeureLocale& h, const FormatsRegionaux& f) {
  std::string sortie;
  developpe(format, h, f, sortie, 0);
  return sortie;
}

std::string texteDateHeure(const HeureLocale& h, const FormatsRegionaux& f) {
  std::string texte = formateHeureLocale(f.formatDate, h, f);
  // Milliseconds do not count: 00:00:00.400 still gives the date alone.
  if (h.heure != 0 || h.minute != 0 || h.seconde != 0) texte += ' ' + formateHeureLocale(f.formatHeure, h, f);
  return texte;
}
