#pragma once
// All sound goes through TMidi: one MIDI output opened at program start on
// the default output, notes and note strings turned into timed short
// messages on channel 1. Playing blocks the caller until the last note ends.
//
// A note string is two-digit decimal MIDI note numbers run together:
// "8687888990" is the notes 86, 87, 88, 89, 90.
#include <cstdint>
#include <string>

#include "SortieMidi.h"

class TMidi {
 public:
  TMidi();  // Etat := Ouvre()

  std::int32_t Ouvre();  // opens the output (or shows that there is none), silences 16 channels
  std::int32_t Ferme();  // silences 16 channels, closes the output
  void Envoie(std::uint32_t message);  // one packed short message
  void Silence(std::uint8_t canal);    // All Notes Off on channel 1..16
  void JoueNote(std::uint8_t note, std::int32_t duree);
  void JoueArpege(const std::string& notes, std::int32_t duree);
  void JoueAccord(const std::string& notes, std::int32_t duree);
  void Bravo();   // right answer: 86..90 rising, 50 ms each
  void Erreur();  // wrong answer: 34..30 falling, 100 ms each
  void Hasard();  // give-up: ten random notes 72..95, 50 ms each

  HMIDIOUT Handle = nullptr;
  std::int32_t Etat = 0;
};

// The one instance, from program start to program end.
extern TMidi* Midi;
void creeMidi();   // at start-up, before any window: creates and opens Midi
void fermeMidi();  // at the end: Ferme, then destroys Midi
