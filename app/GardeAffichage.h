#pragma once
// Whether the window can be shown at all, answered once: by the window
// toolkit's own connection to the display, the only one the program makes.
// While a GardeAffichage lives (from before the application object is made
// until the start ends), a display that cannot be reached (no server, a
// refused or closed connection, no Wayland compositor, a platform that does
// not start) or that is lost ends the program at once with one line on
// stderr, in French and in English, and status 1: where the toolkit would
// abort (core dump and advice to reinstall) or leave from inside a library
// (Xlib's exit on a broken connection, with the program's threads running).
// The toolkit's own messages about the platform (qt.qpa.*) are held meanwhile
// and passed on at the end of the start, so that a refusal says one line.
//
// A refused connection is not tried again: the toolkit connects once when the
// application object is made and cannot be asked to connect again.
//
// Once the start has ended, a display lost is the toolkit's business again,
// as before any guard. One guard at a time, made and ended on the main thread.
class GardeAffichage {
 public:
  // When the start ends: at fin(), or (premierTour) when the application
  // object's event loop first runs, for a main that does not see the window
  // shown (the companion).
  enum class Fin { explicite, premierTour };
  explicit GardeAffichage(Fin quand = Fin::explicite);
  // fin(), if not done.
  ~GardeAffichage();
  GardeAffichage(const GardeAffichage&) = delete;
  GardeAffichage& operator=(const GardeAffichage&) = delete;

  // The start is over (the window shown): a connection already broken ends
  // the program as above; otherwise the toolkit's message handler and Xlib's
  // I/O error handler in force before are put back, and the held messages
  // passed on to that handler.
  void fin();
};

// The line said when no display can be used (one rule for every way to it).
void ditSansAffichage();
