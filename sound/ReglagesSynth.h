#pragma once
// The embedded synthesiser's settings: its soundfont, its audio outputs and
// the one latency setting every buffer is derived from.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ServicesSon.h"

struct ReglagesSynth {
  // Debian's General MIDI alternative, by path (FluidSynth's own default
  // names the .sf3 one, which can be large and slow to load).
  std::string soundfont = "/usr/share/sounds/sf2/default-GM.sf2";
  // Tried in order; never jack. Empty: offline, rend() drives the clock.
  std::vector<std::string> pilotes = {"pulseaudio", "alsa"};
  int frequence = 44100;      // samples per second
  // The one latency setting: what is queued ahead of the ear while nothing
  // plays. Our PulseAudio stream's target between figures is this (the
  // sink's own buffer follows from it, about half); FluidSynth's ALSA driver
  // (no sound server) renders in periods of the power of two of frames that
  // covers it, `periodes` of them in its buffer, and its messages take
  // effect a period and a half after they are sent; a figure rendered ahead
  // goes out first as one such period. Lower, the A comes sooner after the
  // click and the stream wakes more often while idle (until it is corked);
  // silence that comes late is never heard, and a figure's notes are all in
  // the server before they sound.
  std::chrono::milliseconds latence{30};
  int periodes = 2;  // ALSA's periods in its buffer
  // FluidSynth's 0.2 is quiet: with TimGM6mb a single note then peaks at
  // -31 dBFS. At 1.2 a note peaks near -16 dBFS and the loudest four-note
  // chord near -6 dBFS, leaving room for a louder soundfont.
  double gain = 1.2;
  // How long opening the stream may take before ALSA is tried.
  std::chrono::milliseconds borneOuverture{1000};
  // The clock messages are sent on (systeme().monotone() in the program),
  // read on the output's threads: safe to read from any thread. The list of
  // outputs sets its owner's (ContexteSon).
  std::function<std::chrono::nanoseconds()> horloge = servicesDuProgramme().horloge;
  // Frames per audio period: the power of two that covers `latence` (2048 at
  // 30 ms and 44.1 kHz).
  int taillePeriode() const {
    const auto trames = static_cast<std::int64_t>(latence.count()) * frequence / 1000;
    int p = 64;  // FluidSynth's block
    while (p < trames) p *= 2;
    return p;
  }
  // Send time to effect, on the sample clock (FluidSynth's ALSA driver): one
  // period, so that an event always lands after the block the driver has
  // already rendered, and half a period more for a driver call that comes late.
  int latenceEchantillons() const { return taillePeriode() + taillePeriode() / 2; }
};
