// The entry point of the sound module (Moteurs.h).
#include "Moteurs.h"

extern "C" __attribute__((visibility("default"))) void tonalites_peripheriques(ListePeripheriques* liste) {
  *liste = peripheriquesMoteurs();
}
