#include "EtatSortie.h"

#include <array>

namespace {
using E = EtatSortie;
using V = EvenementSortie;

struct Transition {
  E de;
  V par;
  E vers;
};

// Every change of the output's state. An event not listed for a state
// changes nothing (a request while corked, a stall while already stalled).
constexpr std::array<Transition, 24> table{{
    {E::recherche, V::trouvee, E::fermee},
    {E::recherche, V::delai, E::abandonnee},
    {E::recherche, V::fin, E::abandonnee},  // a search is never waited for
    {E::fermee, V::ouvre, E::ouverture},
    {E::fermee, V::reveil, E::ouverture},
    {E::ouverture, V::prete, E::ouverte},
    {E::ouverture, V::echec, E::fermee},
    {E::ouverte, V::silence, E::bloquee},
    {E::ouverte, V::echec, E::perdue},
    {E::ouverte, V::repos, E::enVeille},
    {E::ouverte, V::ferme, E::fermee},
    {E::bloquee, V::demande, E::ouverte},
    {E::bloquee, V::echec, E::perdue},
    {E::bloquee, V::ferme, E::fermee},
    {E::enVeille, V::reveil, E::ouverte},
    {E::enVeille, V::ouvre, E::ouverte},
    {E::enVeille, V::echec, E::perdue},
    {E::perdue, V::ferme, E::fermee},
    {E::fermee, V::fin, E::finie},
    {E::ouverture, V::fin, E::finie},
    {E::ouverte, V::fin, E::finie},
    {E::enVeille, V::fin, E::finie},
    {E::bloquee, V::fin, E::finie},
    {E::perdue, V::fin, E::finie},
}};
}  // namespace

std::optional<EtatSortie> transition(EtatSortie s, EvenementSortie e) {
  for (const Transition& t : table)
    if (t.de == s && t.par == e) return t.vers;
  return std::nullopt;
}

const char* nom(EtatSortie s) {
  switch (s) {
    case E::recherche: return "recherche";
    case E::fermee: return "fermee";
    case E::ouverture: return "ouverture";
    case E::ouverte: return "ouverte";
    case E::enVeille: return "enVeille";
    case E::bloquee: return "bloquee";
    case E::perdue: return "perdue";
    case E::abandonnee: return "abandonnee";
    case E::finie: return "finie";
  }
  return "?";
}

const char* nom(EvenementSortie e) {
  switch (e) {
    case V::trouvee: return "trouvee";
    case V::delai: return "delai";
    case V::ouvre: return "ouvre";
    case V::prete: return "prete";
    case V::echec: return "echec";
    case V::silence: return "silence";
    case V::demande: return "demande";
    case V::repos: return "repos";
    case V::reveil: return "reveil";
    case V::ferme: return "ferme";
    case V::fin: return "fin";
  }
  return "?";
}
