// The back ends linked into the executable.
#include "Moteurs.h"

ListePeripheriques catalogueSon() { return peripheriquesMoteurs(); }
