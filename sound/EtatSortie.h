#pragma once
// The states of the audio output's life and the one table of their
// transitions, each with what the output's worker (OuvrierSortie.cpp) does on
// taking it. The worker alone changes the state, only by a row of this table;
// nothing else it holds decides what it does next.
//
// Search and hand-over (the state a worker starts in: ●):
//    ● prepare                    ● adopte (nothing searched)
//    ▼          trouvee           ▼            confiee /suit
//    recherche ────────────► sansSortie ─────────────────────────► ouverte
//        │                        │          confieeFermee
//        │ delai                  └──────────────────────────────► fermee
//        ▼
//    abandonnee (the owner stopped waiting: from here the worker touches
//                nothing of its owner's, not even the clock, and returns)
//
// Opening (ouvre: a figure is coming, or the pointer entered the window):
//                ouvre /ouvre                 prete /suit
//    fermee ─────────────────► ouverture ──────────────────────────► ouverte
//                                  │ echec /ditEchec
//                                  ▼        ouvre /ouvre                  prete /ditRetour
//                               sansSon ─────────────────► reouverture ─────────────────► ouverte
//                                  ▲                           │
//                                  └─────────── echec ─────────┘
//
// Open (stalled: figures silent; corked: nothing renders):
//               silence /muette                  repos /veille
//    bloquee ◄───────────────── ouverte ─────────────────────────► enVeille
//            ─────────────────►   │     ◄─────────────────────────
//               demande /parle    │              ouvre /reveil
//                                 │ inactivite /ferme           ferme
//                                 └────────────────► fermeture ─────────► fermee
//
// Lost (only the stream's own word, or a sample clock standing still; never
// a stall):
//    ouverte ──┐
//    bloquee ──┼── echec /ditPerteEtFerme ──► perdue ── ferme ──► sansSon
//    enVeille ─┘
//
// The end (the owner's termine()):
//    sansSortie ─┐
//    fermee ─────┼── fin /lache ────────────┐
//    sansSon ────┘                          ▼              ferme
//    ouverte ────┬── fin /finitEtFerme ──► terminaison ─────────────► finie
//    bloquee ────┘                          ▲
//    enVeille ────── fin /fermeEtLache ─────┘
//
// Where the events come from:
//   - the owner's requests, taken one at a time from a queue in the order
//     posted (OuvrierSortie.h): confie (confiee or confieeFermee, as the
//     output handed over is open or not), figure and approche (an
//     examination, then ouvre), examen (an examination), fin, abandon (fin;
//     delai when it waits as the search ends);
//   - an examination, every `pas` while the state renders (ouverte, bloquee)
//     and for each figure, approche and examen: echec (the stream says it
//     is lost, also while corked, or a sample clock stood still for
//     `perte`), silence (the server asked for nothing
//     for `blocage`), demande (it asks again), repos (idle for `repos`, an
//     output that corks), inactivite (likewise, one that cannot: closed);
//   - the actions' own outcome: trouvee or delai (the search ended), prete or echec
//     (an open), ferme (a close, or the end's release).
// The states marked busy (occupe()) are those in which the worker is inside
// a call that may block (a search, an open, a close): requests wait in the
// queue meanwhile, so no end, figure or examination can arrive in them.
#include <array>
#include <optional>
#include <span>

enum class EtatSortie {
  recherche,    // busy: the list of outputs is being tried
  abandonnee,   // the end of a search nobody waits for any more
  sansSortie,   // no audio output handed over (yet, or none in the list)
  fermee,       // an output is held, closed, nothing said
  ouverture,    // busy: opening it
  ouverte,      // it renders and the server asks for data
  bloquee,      // open, the server asked for nothing for `blocage`: figures silent
  enVeille,     // corked and flushed after an idle pause: nothing renders
  fermeture,    // busy: closing it after an idle pause (it cannot cork)
  perdue,       // busy: closing it after a loss, said once
  sansSon,      // closed after a loss or a failed open, said once
  reouverture,  // busy: opening it again from sansSon
  terminaison,  // busy: the end: the last notes heard, closed, let go
  finie,        // the end: closed for good, the instrument released
};

enum class EvenementSortie {
  trouvee,        // the search ended (with or without an output)
  delai,          // it ended after its owner stopped waiting for it
  confiee,        // an open audio output was handed over
  confieeFermee,  // a closed one was
  ouvre,          // a figure is coming (or may): open, or uncork
  prete,          // the output opened
  echec,          // an open failed, or the output is lost
  silence,        // no request from the server for `blocage` while open
  demande,        // the server asked for data again
  repos,          // nothing sounded for `repos` (an output that corks)
  inactivite,     // nothing sounded for `repos` (an output that cannot)
  ferme,          // the close under way is done
  fin,            // the program ends
};

// What the worker does on a transition, with the lock released; the outcome
// of ouvre, ferme, ditPerteEtFerme and the end's actions is the next event.
enum class ActionSortie {
  aucune,
  suit,             // start watching: the sample clock's rule reset, activity now
  ouvre,            // drop what waits, silence held notes, open: prete or echec
  ditEchec,         // one line: no sound from now on
  ditRetour,        // suit, and one line: the output renders again
  muette,           // figures silent while stalled; one line quoting `blocage`
  parle,            // figures sound again
  veille,           // cork and flush (an output that cannot: echec)
  reveil,           // uncork, activity now; the server's answer is not waited for
  ferme,            // close: ferme
  ditPerteEtFerme,  // one line, then close: ferme
  lache,            // let the instrument go: ferme
  finitEtFerme,     // the last notes heard, close, let go: ferme
  fermeEtLache,     // close (nothing renders), let go: ferme
};

struct TransitionSortie {
  EtatSortie de;
  EvenementSortie par;
  EtatSortie vers;
  ActionSortie action;
};

// Every row, in the order of the diagram.
std::span<const TransitionSortie> tableSortie();
// The row of e in s, or null when e changes nothing in s.
const TransitionSortie* regleSortie(EtatSortie s, EvenementSortie e);
// The state after e in s, or nothing when e changes nothing in s.
std::optional<EtatSortie> transition(EtatSortie s, EvenementSortie e);

// The output renders in s (ouverte, bloquee): the worker examines it every `pas`.
bool rend(EtatSortie s);
// The worker is inside a call that may block in s.
bool occupe(EtatSortie s);

const char* nom(EtatSortie s);
const char* nom(EvenementSortie e);
