#pragma once
// The MIDI output calls the player is written against.
struct SortieMidiOuverte;
using HMIDIOUT = SortieMidiOuverte*;
