#pragma once
// How a wrong answer relates to the key asked, for the confusions the
// companion counts. Keys are numbered as in Tonalites.h (1..12 major from DO,
// 13..24 minor from DO); a key's tonic is its pitch class (key - 1) mod 12.
#include <array>
#include <string_view>

enum class Parente {
  identique,  // the key asked itself: a right answer
  relative,   // other mode, same signature: the minor tonic 9 semitones above the major's
  parallele,  // other mode, same tonic
  quinte,     // same mode, tonics 7 semitones apart either way
  demiTon,    // same mode, tonics 1 semitone apart either way
  autre,
};

constexpr int classeHauteur(int cle) { return (cle - 1) % 12; }

// The one rule: every pair of keys 1..24 falls in exactly one kind.
constexpr Parente parente(int demande, int repondu) {
  if (demande == repondu) return Parente::identique;
  const bool majD = demande <= 12, majR = repondu <= 12;
  const int d = classeHauteur(demande), r = classeHauteur(repondu);
  if (majD != majR) {
    const int majeur = majD ? d : r, mineur = majD ? r : d;
    if (mineur == (majeur + 9) % 12) return Parente::relative;
    if (mineur == majeur) return Parente::parallele;
    return Parente::autre;
  }
  const int ecart = (r - d + 12) % 12;
  if (ecart == 7 || ecart == 5) return Parente::quinte;
  if (ecart == 1 || ecart == 11) return Parente::demiTon;
  return Parente::autre;
}

// The kinds of wrong answer, in the order the companion shows them, with their names.
constexpr std::array<Parente, 5> parentesFausses{Parente::relative, Parente::parallele, Parente::quinte,
                                                 Parente::demiTon, Parente::autre};
constexpr std::string_view nomParente(Parente p) {
  switch (p) {
    case Parente::identique: return "juste";
    case Parente::relative: return "relative";
    case Parente::parallele: return "parallèle";
    case Parente::quinte: return "à la quinte";
    case Parente::demiTon: return "à un demi-ton";
    case Parente::autre: return "autre";
  }
  return "autre";
}
