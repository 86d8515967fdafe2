#pragma once
// One short MIDI message applied to a FluidSynth synthesiser: the one
// translation shared by the note-by-note outputs and the figures rendered
// ahead.
#include <cstdint>

#include "FonctionsFluide.h"

inline void appliqueMessage(fluid_synth_t* synth, std::uint32_t m) {
  const int statut = static_cast<int>(m & 0xFF);
  const int canal = statut & 0x0F;
  const int d1 = static_cast<int>(m >> 8 & 0x7F);
  const int d2 = static_cast<int>(m >> 16 & 0x7F);
  switch (statut & 0xF0) {
    case 0x90:
      if (d2 > 0) {
        fluide().fluid_synth_noteon(synth, canal, d1, d2);
        break;
      }
      [[fallthrough]];
    case 0x80:
      fluide().fluid_synth_noteoff(synth, canal, d1);
      break;
    case 0xB0:
      fluide().fluid_synth_cc(synth, canal, d1, d2);
      break;
    case 0xC0:
      fluide().fluid_synth_program_change(synth, canal, d1);
      break;
    case 0xE0:
      fluide().fluid_synth_pitch_bend(synth, canal, d1 | d2 << 7);
      break;
    default:
      break;
  }
}
