#pragma once
// Sets FluidSynth's log and libasound's error handler, once for the process,
// to the relay of RelaisBibliotheques.h.
void captureJournauxSon();
