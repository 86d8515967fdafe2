#pragma once
// The states of the audio output's life and the one table of their
// transitions. The output's worker (FilSortie.cpp) holds the state and
// changes it only through passe(); what it does on each change (open, cork,
// say a line) follows from the transition taken.
//
//                 trouvee                    ouvre              prete
//  recherche ─────────────► fermee ──────────────► ouverture ───────────► ouverte ◄──┐
//     │                      ▲  ▲                    │ echec                │  │  │   │ demande
//     │ delai                │  │ ferme              ▼                      │  │  │   │ (the server
//     ▼                      │  └──────────────── (fermee)                  │  │  │   │  asks again)
//  abandonnee                │                                    silence   │  │  │   │
//  (the worker is left       │ ferme (lost output closed;        2 s with   │  │  └─► bloquee
//   behind; nothing          │  the next figure opens it)        no request │  │      (figures
//   waits for it)            │                                              │  │       silent)
//                            └───────────── perdue ◄──── echec ─────────────┘  │
//                                                   (context or stream failed  │ repos: 10 s idle
//                                                    or terminated; also from  ▼  (cork + flush)
//                                                    bloquee and enVeille)   enVeille ── reveil ──► ouverte
//
//  fin, from every state but abandonnee: finie (the output closed, the
//  instrument released): at the program's end, and when what sounds will
//  never be ready (a soundfont that failed to load), the figures then going
//  to the next output of the list. An echec while opening goes back to
//  fermee; a stall is never a loss: only the server's own word (echec) is.
#include <optional>
#include <string_view>

enum class EtatSortie {
  recherche,   // the list of outputs is being tried
  fermee,      // an audio output exists but is closed (or none opened)
  ouverture,   // a stream is connecting
  ouverte,     // the stream plays and the server asks for data
  enVeille,    // corked and flushed after an idle pause: nothing renders
  bloquee,     // open, but the server has asked for nothing for 2 s
  perdue,      // the server said the stream or its context failed or ended
  abandonnee,  // the search did not answer in time; the worker is left behind
  finie,       // the end: closed for good
};

enum class EvenementSortie {
  trouvee,  // the search ended (with or without an output)
  delai,    // the search did not end within its bound
  ouvre,    // a figure is coming: open
  prete,    // the stream is ready
  echec,    // the context or stream failed or terminated
  silence,  // no request from the server for 2 s while open
  demande,  // the server asked for data
  repos,    // 10 s with nothing sounding
  reveil,   // a figure is coming while corked
  ferme,    // the output was closed (idle without cork, or after a loss)
  fin,      // the program ends
};

// The state after e in s, or nothing when e changes nothing in s.
std::optional<EtatSortie> transition(EtatSortie s, EvenementSortie e);

const char* nom(EtatSortie s);
const char* nom(EvenementSortie e);
