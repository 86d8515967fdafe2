#include "DateLue.h"

#include <cctype>

#include "Calendrier.h"

namespace {

// Markers of the common locales, lower case, without their dots and blanks.
// Markers written in other scripts reach the file as question marks.
constexpr std::string_view marquesMatin[] = {"am", "a", "vorm", "fm", "de", "ap", "sa"};
constexpr std::string_view marquesApresMidi[] = {"pm", "p", "nachm", "em", "du", "ip", "ch"};

bool chiffre(char c) { return c >= '0' && c <= '9'; }

bool lettreLatine(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool dans(std::string_view mot, const auto& table) {
  for (std::string_view m : table)
    if (m == mot) return true;
  return false;
}

bool blanc(char c) { return c == ' ' || c == '\t'; }

// Whether the text holds a word of question marks only that stands apart
// from the numbers: a marker outside the code page, as in "03:04:05 ?". A
// question mark stuck to a number is its unit instead (15日, 05秒).
bool motInterrogatif(std::string_view texte, bool colleAuDebut, bool colleALaFin) {
  std::size_t i = 0;
  while (i < texte.size()) {
    while (i < texte.size() && blanc(texte[i])) ++i;
    const std::size_t debut = i;
    while (i < texte.size() && !blanc(texte[i])) ++i;
    if (i == debut) break;
    const std::string_view mot = texte.substr(debut, i - debut);
    const bool colle = (debut == 0 && colleAuDebut) || (i == texte.size() && colleALaFin);
    if (!colle && mot.find_first_not_of('?') == std::string_view::npos) return true;
  }
  return false;
}

// The marker in the text around the time (between the date and the time,
// and after the time): letters of a known marker, or question marks standing
// for one written outside the code page: a run of two or more (午前, 오후,
// 上午), or a word of its own.
Marque marqueDe(std::string_view avant, std::string_view apres) {
  char lettres[8];
  std::size_t n = 0;
  bool trop = false;
  bool interrogations = motInterrogatif(avant, true, true) || motInterrogatif(apres, true, false);
  for (std::string_view autour : {avant, apres})
    for (std::size_t i = 0; i < autour.size(); ++i) {
      const char c = autour[i];
      if (lettreLatine(c)) {
        if (n < sizeof lettres)
          lettres[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
          trop = true;
      }
      if (c == '?' && i + 1 < autour.size() && autour[i + 1] == '?') interrogations = true;
    }
  if (n == 0) return interrogations ? Marque::incertaine : Marque::aucune;
  const std::string_view mot(lettres, n);
  if (!trop && dans(mot, marquesMatin)) return Marque::matin;
  if (!trop && dans(mot, marquesApresMidi)) return Marque::apresMidi;
  return Marque::incertaine;
}

int jourDansMois(int annee, int mois) {
  static constexpr int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  return mois == 2 && bissextile ? 29 : jours[mois - 1];
}

std::string deuxChiffres(int v) {
  return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string_view nomOrdre(OrdreDate o) {
  switch (o) {
    case OrdreDate::moisJourAnnee: return "mois/jour/année";
    case OrdreDate::anneeMoisJour: return "année/mois/jour";
    case OrdreDate::jourMoisAnnee: break;
  }
  return "jour/mois/année";
}

std::optional<OrdreDate> ordreDuFormat(std::string_view format) {
  std::size_t j = std::string_view::npos, m = j, a = j;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::size_t k = i + 1;
    while (k < format.size() && (format[k] == '-' || format[k] == '_' || format[k] == '0' || format[k] == 'E' ||
                                 format[k] == 'O'))
      ++k;
    if (k >= format.size()) break;
    switch (format[k]) {
      case 'd': case 'e': if (j == std::string_view::npos) j = i; break;
      case 'm': case 'b': case 'B': case 'h': if (m == std::string_view::npos) m = i; break;
      case 'y': case 'Y': case 'C': if (a == std::string_view::npos) a = i; break;
      case 'D': return OrdreDate::moisJourAnnee;
      case 'F': return OrdreDate::anneeMoisJour;
      default: break;
    }
    i = k;
  }
  if (j == std::string_view::npos || m == std::string_view::npos || a == std::string_view::npos) return std::nullopt;
  if (a < m && a < j) return OrdreDate::anneeMoisJour;
  if (m < j) return OrdreDate::moisJourAnnee;
  return OrdreDate::jourMoisAnnee;
}

std::optional<MorceauxDate> decoupeDate(std::string_view texte) {
  MorceauxDate m;
  std::size_t finDate = 0, debutHeure = 0, finHeure = 0, finPremier = 0, debutDeuxieme = 0;
  for (std::size_t i = 0; i < texte.size();) {
    if (!chiffre(texte[i])) {
      ++i;
      continue;
    }
    if (m.compte == 6) return std::nullopt;
    const std::size_t debut = i;
    int v = 0;
    while (i < texte.size() && chiffre(texte[i])) {
      if (i - debut >= 4) return std::nullopt;  // no part of a date or time has five digits
      v = v * 10 + (texte[i] - '0');
      ++i;
    }
    const auto k = static_cast<std::size_t>(m.compte);
    m.nombres[k] = v;
    m.chiffres[k] = static_cast<int>(i - debut);
    if (m.compte == 0) finPremier = i;
    if (m.compte == 1) debutDeuxieme = debut;
    if (m.compte == 2) finDate = i;
    if (m.compte == 3) debutHeure = debut;
    finHeure = i;
    ++m.compte;
  }
  if (m.compte != 3 && m.compte != 5 && m.compte != 6) return std::nullopt;
  // The separator is the first mark between the first two numbers.
  const auto entre = texte.substr(finPremier, debutDeuxieme - finPremier);
  const auto marque = entre.find_first_not_of(" \t");
  const char separateur = marque == std::string_view::npos ? '\0' : entre[marque];
  // A first group of 2 or 4 digits could be a year; a last one of 4 is.
  const bool anneeALaFin = m.chiffres[2] == 4 || (m.chiffres[0] != 2 && m.chiffres[0] != 4);
  m.ecritureJourDabord = separateur == '.' || (separateur == '-' && anneeALaFin);
  if (m.compte > 3) {
    m.marque = marqueDe(texte.substr(finDate, debutHeure - finDate), texte.substr(finHeure));
  }
  return m;
}

std::int64_t DateHeure::cle() const {
  return joursDepuis1970(annee, mois, jour) * 86400 + heure * 3600 + minute * 60 + seconde;
}

std::string DateHeure::iso() const {
  std::string t = deuxChiffres(annee / 100) + deuxChiffres(annee % 100);
  t += '-' + deuxChiffres(mois) + '-' + deuxChiffres(jour);
  t += 'T' + deuxChiffres(heure) + ':' + deuxChiffres(minute) + ':' + deuxChiffres(seconde);
  return t;
}

std::optional<DateHeure> lisDate(const MorceauxDate& m, OrdreDate ordre, int anneeCourante) {
  int pa = 2, pm = 1, pj = 0;
  if (ordre == OrdreDate::moisJourAnnee) pm = 0, pj = 1;
  if (ordre == OrdreDate::anneeMoisJour) pa = 0, pm = 1, pj = 2;
  const auto at = [&](int p) { return static_cast<std::size_t>(p); };
  // Day and month take one or two digits; the year two or four.
  if (m.chiffres[at(pj)] > 2 || m.chiffres[at(pm)] > 2) return std::nullopt;
  const int chiffresAnnee = m.chiffres[at(pa)];
  if (chiffresAnnee != 2 && chiffresAnnee != 4) return std::nullopt;

  DateHeure d;
  d.annee = m.nombres[at(pa)];
  if (chiffresAnnee == 2) {
    const int fin = anneeCourante + 20;
    d.annee += fin / 100 * 100;
    if (d.annee > fin) d.annee -= 100;
  }
  d.mois = m.nombres[at(pm)];
  d.jour = m.nombres[at(pj)];
  if (d.mois < 1 || d.mois > 12 || d.jour < 1 || d.jour > jourDansMois(d.annee, d.mois)) return std::nullopt;
  if (m.compte == 3) return d;

  for (int k = 3; k < m.compte; ++k)
    if (m.chiffres[at(k)] > 2) return std::nullopt;
  d.heure = m.nombres[3];
  d.minute = m.nombres[4];
  d.seconde = m.compte == 6 ? m.nombres[5] : 0;
  if (d.minute > 59 || d.seconde > 60) return std::nullopt;
  switch (m.marque) {
    case Marque::aucune:
      if (d.heure > 23) return std::nullopt;
      break;
    case Marque::matin:
    case Marque::apresMidi:
      if (d.heure < 1 || d.heure > 12) return std::nullopt;
      d.heure = d.heure % 12 + (m.marque == Marque::apresMidi ? 12 : 0);
      break;
    case Marque::incertaine:
      // Morning or afternoon cannot be told: the hour as written, flagged.
      if (d.heure > 23) return std::nullopt;
      d.heureIncertaine = d.heure <= 12;
      break;
  }
  return d;
}
