#pragma once
// FluidSynth's SoundFont loader reading files through the one-preset view of
// PoliceReduite.h (the piano's preset): the synthesiser builds that preset
// alone, and with dynamic sample loading reads only its samples. A file the
// view cannot reduce is read whole, so FluidSynth judges it as before. The
// loader re-opens the file when a preset is selected (to read its samples):
// each open makes the view anew, from the file as it is then.
extern "C" {
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_sfloader_t fluid_sfloader_t;
}

// A new loader, to be handed to fluid_synth_add_sfloader (which owns it)
// before the first soundfont is loaded; null if FluidSynth refused.
fluid_sfloader_t* nouveauLecteurPiano(fluid_settings_t* settings);
