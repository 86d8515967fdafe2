#pragma once
// The synthesiser's soundfont loads behind the window: at the program's start
// its loader (SynthFluide.h) waits here until the window has drawn its first
// frame, so that its tens of milliseconds of processor do not slow the
// building and first paint of the window on a machine of two cores (the
// output's preparation, which decides whether there is an instrument, still
// comes before the window). Open unless held: tests and benchmarks never wait.
// Every function is safe from any thread.
#include <chrono>

// Held from now until libereChargements (main, before the output's preparation).
void retiensChargements();
// Open: the loaders waiting go on (after the first frame, and on every way out).
void libereChargements();
// For a loader: returns once open, or after `borne` at the latest.
void attendChargements(std::chrono::milliseconds borne);
