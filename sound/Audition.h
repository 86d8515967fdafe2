#pragma once
// Playing a question: the reference A, a pause, then the figure of the
// current exercise in the question's key.
#include <cstdint>
#include <functional>
#include <string>

#include "EtatSerie.h"

// Shows "Voici le LA" through ecritLabel9, sounds the A (69, 500 ms), pauses
// 800 ms, clears the label, then plays the figure chosen by etat.exercice
// from etat.ton, etat.tonique and etat.renversement (exercise 6: avalanchesmaj).
void Audition(EtatSerie& etat, const std::function<void(const std::string&)>& ecritLabel9);

// Ten runs of two-note chords along the key's scale, one every 200 ms. Before
// every chord the window's pending messages are handled (systeme().traiteMessages());
// it stops as soon as etat.repondu is set or the program is asked to end.
void avalanchesmaj(EtatSerie& etat, std::int32_t cle);

// The program is asked to end: a running avalanche stops at its next chord.
// demandeFin() only stores a lock-free atomic flag, so a signal handler may
// call it; the window then closes once the running handler has returned.
void demandeFin();
bool finDemandee();
void annuleDemandeFin();  // clears the request (a test starting afresh)
