#pragma once
// Sets a library's log to the relay of RelaisBibliotheques.h, once for the
// process.
// FluidSynth's: only once its library has loaded (FonctionsFluide.h).
void captureJournalFluide();
// libasound's error handler. The program does not link libasound: it comes
// with FluidSynth's library and with the sequencer port's module, and its
// handler is set once one of them has loaded it (nothing when none has).
void captureJournalAlsa();
