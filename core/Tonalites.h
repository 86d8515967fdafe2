#pragma once
// The 24 keys. Key number 1..12: major keys, 13..24: minor keys, each run
// DO, DO#/REb, RE, MIb, MI, FA, FA#/SOLb, SOL, LAb, LA, SIb, SI.
// Answer button N answers key N. Texts are UTF-8.
#include <cstdint>
#include <string_view>

struct Tonalite {
  std::string_view legende;  // caption of the answer button
  std::string_view nom;      // shown when the user gives up
  // Read out by a screen reader for the answer button: the key's every name
  // as the window writes it (caption and give-up name), in plain words with
  // the mode, so that the six minor keys captioned like their major differ.
  std::string_view parle;
};

constexpr int nombreTonalites = 24;

// Keys 1..24, indexed by key number (slot 0 unused).
const Tonalite& tonalite(int cle);

constexpr bool estMajeur(int cle) { return cle <= 12; }

// MIDI note of the tonic: 60 (DO) .. 70 (SIb), and 59 for SI, one semitone
// below DO.
constexpr int toniqueDe(int cle) { return cle % 12 + 59; }

// The keys asked at the first level: signatures of at most three sharps or
// flats, plus MI Majeur. Bit n stands for key n.
constexpr std::uint32_t armure3 = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 8) |
                                  (1u << 10) | (1u << 11) | (1u << 13) | (1u << 15) | (1u << 17) |
                                  (1u << 19) | (1u << 20) | (1u << 22) | (1u << 24);

constexpr bool dansArmure3(int cle) { return cle >= 0 && cle < 32 && ((armure3 >> cle) & 1u) != 0; }
