/*
 * Builds the ordered list whose first entry found present ends the worker's search.
 */
#include "Moteurs.h"

#include "PortAlsa.h"
#include "PeripheriqueSynth.h"

ListePeripheriques peripheriquesMoteurs() {
  ListePeripheriques l;
  l.push_back(std::make_unique<PeripheriqueSynth>(ReglagesSynth{}));
  l.push_back(std::make_unique<PeripheriquePortAlsa>());
  return l;
}
