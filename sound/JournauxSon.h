#pragma once
// Routes FluidSynth's log and libasound's error handler through
// messageBibliotheque (Diagnostic.h), once for the process.
void captureJournauxSon();
