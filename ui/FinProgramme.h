#pragma once
// The one end of the program, whichever way it comes: the exit button (its
// line already written), the window closed from the desktop, SIGTERM or
// SIGINT, a signal while the "no device" box was up. main runs it once the
// message loop has returned, on the GUI thread (never from a signal handler).
// In this order:
//   1. the end is requested (finDemandee()), so nothing starts to play;
//   2. what must still be written is written: the series' line, when the
//      exit button has not written it already (TForm1::termineSerieEnPartant);
//   3. the window goes, and with it the series' state;
//   4. the MIDI output is silenced, no note left sounding, and closed: its
//      worker lets the last notes sound and closes the audio output (at most
//      1 s); an output already closed while idle, or a search abandoned at
//      start because it hung, is not waited for at all.
// A second call does nothing more. Every new way out, and everything that
// must be finished or released at the end, goes through here.
#include <memory>

class TForm1;

void termineProgramme(std::unique_ptr<TForm1>& fenetre);

// What SIGTERM, SIGHUP and SIGINT do, run from the message loop: the end is
// requested first (so no box will wait for the user), every window closes (a
// message box too) and the loop ends; termineProgramme then writes the
// series' line.
void arreteSurSignal();
