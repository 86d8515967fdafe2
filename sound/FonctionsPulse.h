#pragma once
// libpulse's functions, from the library loaded when the audio output is
// first opened rather than before main: libpulse and the dozen it brings
// (its common part, sndfile and its codecs: FLAC, Ogg, Vorbis, Opus, MP3)
// are mapped and relocated before the first line of main when linked, and
// none of them draws the window. Opened by the output's worker, they load
// beside the window being built.
//
// One table of every function the program calls, typed from
// <pulse/pulseaudio.h> (its types and constants are used as they are), made
// as FluidSynth's is (FonctionsFluide.h): loaded once, on the first call of
// chargementPulse() from any thread, never unloaded (the main loop's thread
// runs its code); a library that cannot serve is said in French naming it,
// and the PulseAudio output then does not open.
#include <pulse/pulseaudio.h>

#include "Bibliotheque.h"

#define TONALITES_FONCTIONS_PULSE(X) \
  X(pa_context_connect) \
  X(pa_context_disconnect) \
  X(pa_context_errno) \
  X(pa_context_get_state) \
  X(pa_context_new) \
  X(pa_context_rttime_new) \
  X(pa_context_rttime_restart) \
  X(pa_context_set_state_callback) \
  X(pa_context_unref) \
  X(pa_operation_unref) \
  X(pa_rtclock_now) \
  X(pa_stream_begin_write) \
  X(pa_stream_cancel_write) \
  X(pa_stream_connect_playback) \
  X(pa_stream_cork) \
  X(pa_stream_disconnect) \
  X(pa_stream_flush) \
  X(pa_stream_get_context) \
  X(pa_stream_get_state) \
  X(pa_stream_get_timing_info) \
  X(pa_stream_is_corked) \
  X(pa_stream_new) \
  X(pa_stream_set_latency_update_callback) \
  X(pa_stream_set_state_callback) \
  X(pa_stream_set_underflow_callback) \
  X(pa_stream_set_write_callback) \
  X(pa_stream_unref) \
  X(pa_stream_update_timing_info) \
  X(pa_stream_write) \
  X(pa_strerror) \
  X(pa_threaded_mainloop_free) \
  X(pa_threaded_mainloop_get_api) \
  X(pa_threaded_mainloop_lock) \
  X(pa_threaded_mainloop_new) \
  X(pa_threaded_mainloop_start) \
  X(pa_threaded_mainloop_stop) \
  X(pa_threaded_mainloop_unlock) \
  X(pa_timeval_age) \
  X(pa_usec_to_bytes)

struct FonctionsPulse {
#define TONALITES_CHAMP_PULSE(f) decltype(&::f) f = nullptr;
  TONALITES_FONCTIONS_PULSE(TONALITES_CHAMP_PULSE)
#undef TONALITES_CHAMP_PULSE
};

// The library the program loads (the soname its package provides).
inline constexpr const char* bibliothequePulse = "libpulse.so.0";

using ChargementPulse = Chargement<FonctionsPulse>;
using RemplacePulse = Remplace<FonctionsPulse>;  // for a test

// Loads the library `nom` and finds every function of the table.
ChargementPulse chargePulse(const char* nom);

// The program's load of bibliothequePulse, made on the first call (the calls
// that come meanwhile wait for it), then kept for the process.
const ChargementPulse& chargementPulse();
// Its functions: only once chargementPulse() has said it loaded (what holds
// a main loop has).
inline const FonctionsPulse& pulse() { return chargementPulse().f; }
