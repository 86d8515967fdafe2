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
// it stops as soon as etat.repondu is set or the program is asked to end
// (finDemandee, DemandeFin.h).
void avalanchesmaj(EtatSerie& etat, std::int32_t cle);
