#pragma once
// Pitch and onset of rendered audio, for the real-sound tests.
#include <vector>

// Fundamental frequency (Hz) of a steady tone, by the YIN difference
// function; 0 when none is found.
double fondamentale(const std::vector<float>& son, int frequence, double debut, double duree);

// Time (s) of the strongest attack between debut and fin: where the energy
// of the signal's first difference rises most from one 6 ms window to the next.
double attaque(const std::vector<float>& son, int frequence, double debut, double fin);

// MIDI note nearest to a frequency (69 = 440 Hz).
int noteDe(double hz);

// Largest absolute sample.
float crete(const std::vector<float>& son);
