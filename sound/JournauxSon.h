#pragma once
// Sets a library's log to the relay of RelaisBibliotheques.h, once for the
// process.
// FluidSynth's: only once its library has loaded (FonctionsFluide.h).
void captureJournalFluide();
// libasound's error handler.
void captureJournalAlsa();
