// The back ends linked into the executable (tests, benchmarks).
#include "Moteurs.h"

ListePeripheriques catalogueSon() { return peripheriquesMoteurs(); }
