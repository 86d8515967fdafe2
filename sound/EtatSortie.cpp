/*
 * Holds the output's state machine as constant data: each row maps a state and an event to the
 * next state and the action to run. Nothing here stores a current state or performs an action;
 * callers look up a row, then apply it themselves. No state and event pair appears twice, so row
 * order affects only reading. abandonnee and finie have no outgoing row, which makes them final.
 */
#include "EtatSortie.h"

namespace {
using E = EtatSortie;
using V = EvenementSortie;
using A = ActionSortie;

// Every change of the output's state, in the order of the diagram in
// EtatSortie.h. An event not listed for a state changes nothing (a request
// while corked, a stall while already stalled, a figure while open).
constexpr std::array<TransitionSortie, 27> table{{
    // Search and hand-over.
    {E::recherche, V::trouvee, E::sansSortie, A::aucune},
    {E::recherche, V::delai, E::abandonnee, A::aucune},
    {E::sansSortie, V::confiee, E::ouverte, A::suit},
    {E::sansSortie, V::confieeFermee, E::fermee, A::aucune},
    // Opening.
    {E::fermee, V::ouvre, E::ouverture, A::ouvre},
    {E::ouverture, V::prete, E::ouverte, A::suit},
    {E::ouverture, V::echec, E::sansSon, A::ditEchec},
    {E::sansSon, V::ouvre, E::reouverture, A::ouvre},
    {E::reouverture, V::prete, E::ouverte, A::ditRetour},
    {E::reouverture, V::echec, E::sansSon, A::aucune},
    // Rendering, stalled, corked.
    {E::ouverte, V::silence, E::bloquee, A::muette},
    {E::bloquee, V::demande, E::ouverte, A::parle},
    {E::ouverte, V::repos, E::enVeille, A::veille},
    {E::enVeille, V::ouvre, E::ouverte, A::reveil},
    {E::ouverte, V::inactivite, E::fermeture, A::ferme},
    {E::fermeture, V::ferme, E::fermee, A::aucune},
    // Lost.
    {E::ouverte, V::echec, E::perdue, A::ditPerteEtFerme},
    {E::bloquee, V::echec, E::perdue, A::ditPerteEtFerme},
    {E::enVeille, V::echec, E::perdue, A::ditPerteEtFerme},
    {E::perdue, V::ferme, E::sansSon, A::aucune},
    // The end.
    {E::sansSortie, V::fin, E::terminaison, A::lache},
    {E::fermee, V::fin, E::terminaison, A::lache},
    {E::sansSon, V::fin, E::terminaison, A::lache},
    {E::ouverte, V::fin, E::terminaison, A::finitEtFerme},
    {E::bloquee, V::fin, E::terminaison, A::finitEtFerme},
    {E::enVeille, V::fin, E::terminaison, A::fermeEtLache},
    {E::terminaison, V::ferme, E::finie, A::aucune},
}};
}  // namespace

// The view stays valid for the whole run, since the table has static storage.
std::span<const TransitionSortie> tableSortie() { return table; }

// A linear scan over 27 rows. The pointer refers into the static table, so nobody frees it;
// callers must handle null, the normal answer for an ignored event.
const TransitionSortie* regleSortie(EtatSortie s, EvenementSortie e) {
  for (const TransitionSortie& t : table)
    if (t.de == s && t.par == e) return &t;
  return nullptr;
}

// Drops the row's action: ouverte with repos gives enVeille, while fermeture with ouvre gives
// nothing.
std::optional<EtatSortie> transition(EtatSortie s, EvenementSortie e) {
  if (const TransitionSortie* t = regleSortie(s, e)) return t->vers;
  return std::nullopt;
}

// enVeille is excluded although its output is still open, because a corked stream renders nothing.
// bloquee counts, so FilSortie::avantFigure() carries on during a stall instead of returning
// early.
bool rend(EtatSortie s) { return s == E::ouverte || s == E::bloquee; }

// FilSortie::avantFigure() relies on this to count its wait from the start of the call under way,
// so a new state whose action may block belongs here too.
bool occupe(EtatSortie s) {
  return s == E::recherche || s == E::ouverture || s == E::reouverture || s == E::fermeture || s == E::perdue ||
         s == E::terminaison;
}

// Without a default case, compilers can warn when a new state lacks a name; "?" is reached only by
// a value outside the enumerators.
const char* nom(EtatSortie s) {
  switch (s) {
    case E::recherche: return "recherche";
    case E::abandonnee: return "abandonnee";
    case E::sansSortie: return "sansSortie";
    case E::fermee: return "fermee";
    case E::ouverture: return "ouverture";
    case E::ouverte: return "ouverte";
    case E::bloquee: return "bloquee";
    case E::enVeille: return "enVeille";
    case E::fermeture: return "fermeture";
    case E::perdue: return "perdue";
    case E::sansSon: return "sansSon";
    case E::reouverture: return "reouverture";
    case E::terminaison: return "terminaison";
    case E::finie: return "finie";
  }
  return "?";
}

const char* nom(EvenementSortie e) {
  switch (e) {
    case V::trouvee: return "trouvee";
    case V::delai: return "delai";
    case V::confiee: return "confiee";
    case V::confieeFermee: return "confieeFermee";
    case V::ouvre: return "ouvre";
    case V::prete: return "prete";
    case V::echec: return "echec";
    case V::silence: return "silence";
    case V::demande: return "demande";
    case V::repos: return "repos";
    case V::inactivite: return "inactivite";
    case V::ferme: return "ferme";
    case V::fin: return "fin";
  }
  return "?";
}
