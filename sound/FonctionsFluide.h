#pragma once
// FluidSynth's functions, from the library loaded when the synthesiser is
// first needed rather than before main: linked, the library and the forty it
// brings (GLib, SDL, JACK, sndfile and its codecs, readline, Wayland…) are
// mapped and relocated before the first line of main, and none of them draws
// the window. They load with the synthesiser, on the soundfont's loader
// behind the window's first frame (ChargeurSoundfont.h), or on the output's
// worker just before FluidSynth's own audio driver opens (no sound server).
//
// One table of every function the program calls, typed from <fluidsynth.h>
// (its types and constants are used as they are). The library is loaded once,
// on the first call of chargementFluide() from any thread, and never unloaded:
// an audio driver's thread may run its code until the program ends. A library
// that cannot be loaded, or lacks a function, is said in French naming it and
// is handled like a synthesiser that cannot start (no embedded synthesiser).
#include <fluidsynth.h>

#include "Bibliotheque.h"

#define TONALITES_FONCTIONS_FLUIDE(X)   \
  X(new_fluid_settings)                 \
  X(delete_fluid_settings)              \
  X(fluid_settings_setint)              \
  X(fluid_settings_setnum)              \
  X(fluid_settings_setstr)              \
  X(fluid_is_soundfont)                 \
  X(fluid_set_log_function)             \
  X(new_fluid_synth)                    \
  X(delete_fluid_synth)                 \
  X(new_fluid_defsfloader)              \
  X(delete_fluid_sfloader)              \
  X(fluid_sfloader_set_callbacks)       \
  X(fluid_synth_add_sfloader)           \
  X(fluid_synth_sfload)                 \
  X(fluid_synth_program_select)         \
  X(fluid_synth_all_sounds_off)         \
  X(fluid_synth_get_active_voice_count) \
  X(fluid_synth_write_float)            \
  X(fluid_synth_write_s16)              \
  X(fluid_synth_process)                \
  X(fluid_synth_noteon)                 \
  X(fluid_synth_noteoff)                \
  X(fluid_synth_cc)                     \
  X(fluid_synth_program_change)         \
  X(fluid_synth_pitch_bend)             \
  X(new_fluid_audio_driver2)            \
  X(delete_fluid_audio_driver)

struct FonctionsFluide {
#define TONALITES_CHAMP_FLUIDE(f) decltype(&::f) f = nullptr;
  TONALITES_FONCTIONS_FLUIDE(TONALITES_CHAMP_FLUIDE)
#undef TONALITES_CHAMP_FLUIDE
};

// The library the program loads (the soname its package provides).
inline constexpr const char* bibliothequeFluide = "libfluidsynth.so.3";

using ChargementFluide = Chargement<FonctionsFluide>;
using RemplaceFluide = Remplace<FonctionsFluide>;  // for a test

// Loads the library `nom` and finds every function of the table.
ChargementFluide chargeFluide(const char* nom);

// The program's load of bibliothequeFluide, made on the first call (the
// calls that come meanwhile wait for it), then kept for the process.
const ChargementFluide& chargementFluide();
// Its functions: only once chargementFluide() has said it loaded (what holds
// a synthesiser or a driver has).
inline const FonctionsFluide& fluide() { return chargementFluide().f; }
