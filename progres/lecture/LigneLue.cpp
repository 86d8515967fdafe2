/*
 * Reads a line strictly from left to right: decoupeLigne finds the test's name, takes what
 * precedes it as the date, then consumes the remainder label by label. The helpers shorten the
 * same view, so their order has to follow that of the labels. The first piece that fails ends the
 * work with a reason and no pieces. The date is returned as uninterpreted text that points into
 * the caller's line, so it must not outlive that line.
 */
#include "LigneLue.h"

#include <charconv>
#include <cmath>

#include "Exercices.h"

namespace {

// The spaces at both ends belong to the match: the date ends without one and the exercise's label
// starts right after.
constexpr std::string_view nomTest = " Reconnaissance auditive de tonalités ";

// substr stops at the end of the text, so a text shorter than debut simply compares unequal.
bool prefixe(std::string_view texte, std::string_view debut) { return texte.substr(0, debut.size()) == debut; }

// Takes `libelle` at the head of `reste`.
bool prend(std::string_view& reste, std::string_view libelle) {
  if (!prefixe(reste, libelle)) return false;
  reste.remove_prefix(libelle.size());
  return true;
}

// A count up to the next label.
bool prendEntier(std::string_view& reste, std::string_view libelle, std::string_view suivant, std::int64_t& v) {
  if (!prend(reste, libelle)) return false;
  // The next label is located but left in place, because the following call takes it as its own
  // libelle.
  const auto fin = reste.find(suivant);
  // Twelve characters at most, so the value cannot overflow 64 bits; two labels with nothing
  // between them are refused.
  if (fin == std::string_view::npos || fin == 0 || fin > 12) return false;
  const auto r = std::from_chars(reste.data(), reste.data() + fin, v);
  // The digits must fill the whole gap: "12a" stops at the "a" and is refused. from_chars accepts
  // a minus sign, hence the test on v.
  if (r.ec != std::errc() || r.ptr != reste.data() + fin || v < 0) return false;
  reste.remove_prefix(fin);
  return true;
}

}  // namespace

// Normalises the text in a small buffer, then demands that all of it parse. "123," becomes "123."
// then "123"; "1E-" loses its sign, then its "E", and gives 1. The trimming has to go in that
// order: sign, exponent letter, separator. "1.234,5" ends up with two points and is refused.
std::optional<double> lisNombre(std::string_view texte) {
  if (texte.empty() || texte.size() > 32) return std::nullopt;
  char tampon[40];
  std::size_t n = 0;
  for (char c : texte) tampon[n++] = c == ',' ? '.' : c;
  // Cut inside an exponent or just after the separator: the part before reads alone.
  if (n > 0 && (tampon[n - 1] == '-' || tampon[n - 1] == '+')) --n;
  if (n > 0 && (tampon[n - 1] == 'E' || tampon[n - 1] == 'e')) --n;
  if (n > 0 && tampon[n - 1] == '.') --n;
  if (n == 0) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(tampon, tampon + n, v, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  if (r.ec != std::errc() || r.ptr != tampon + n || !std::isfinite(v)) return std::nullopt;
  return v;
}

LigneDecoupee decoupeLigne(std::string_view ligne) {
  const auto posTest = ligne.find(nomTest);
  if (posTest == std::string_view::npos) return {{}, "nom du test absent"};
  PiecesLigne p;
  p.dateHeure = ligne.substr(0, posTest);
  if (p.dateHeure.empty()) return {{}, "date absente"};
  std::string_view reste = ligne.substr(posTest + nomTest.size());

  // The first label that matches wins, so if one label began another, the order of the table would
  // decide.
  for (const Exercice& e : exercices())
    if (prend(reste, e.resultat)) {
      p.exercice = e.numero;
      break;
    }
  if (p.exercice == 0) return {{}, "exercice inconnu"};
  for (const Niveau& n : niveaux())
    if (prend(reste, n.resultat)) {
      p.niveau = n.numero;
      break;
    }
  if (p.niveau == 0) return {{}, "niveau inconnu"};

  if (!prendEntier(reste, ", Questions: ", ", Justes: ", p.questions) ||
      !prendEntier(reste, ", Justes: ", ", Fausses: ", p.justes) ||
      !prendEntier(reste, ", Fausses: ", ", Abandons: ", p.fausses) ||
      !prendEntier(reste, ", Abandons: ", ", Rapidité: ", p.abandons))
    return {{}, "décompte illisible"};
  // prendEntier lets twelve digits through; the plausible limit is applied here.
  for (const std::int64_t v : {p.questions, p.justes, p.fausses, p.abandons})
    if (v > decompteMax) return {{}, "décompte invraisemblable"};
  if (p.questions == 0) return {{}, "série sans question"};

  if (!prend(reste, ", Rapidité: ")) return {{}, "rapidité illisible"};
  const auto finRapidite = reste.find(" sec.");
  const auto rapidite = finRapidite == std::string_view::npos ? std::nullopt : lisNombre(reste.substr(0, finRapidite));
  if (!rapidite) return {{}, "rapidité illisible"};
  if (*rapidite > rapiditeMax) return {{}, "rapidité invraisemblable"};
  if (*rapidite >= 0) p.rapidite = *rapidite;
  // 5 is the length of " sec."; finRapidite is a real position here, since npos left rapidite
  // empty and returned above.
  reste.remove_prefix(finRapidite + 5);

  // What follows the grade may only be blanks.
  while (!reste.empty() && (reste.back() == ' ' || reste.back() == '\t')) reste.remove_suffix(1);
  if (prend(reste, ", Pas de notation")) {
    if (!reste.empty()) return {{}, "texte en trop"};
  } else if (prend(reste, ", Note: ")) {
    const auto note = lisNombre(reste);
    // A comma followed by a space cannot be a decimal separator: "15, x" is reported as extra
    // text, "abc" as an unreadable grade.
    if (!note) return {{}, reste.find(", ") != std::string_view::npos ? "texte en trop" : "note illisible"};
    if (*note < 0 || *note > 20) return {{}, "note hors de 0 à 20"};
    p.note = note;
  } else {
    return {{}, "note absente"};
  }
  return {p, {}};
}
