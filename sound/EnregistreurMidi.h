#pragma once
// A MIDI output that records instead of sounding, for tests.
//
//   EnregistreurMidi& e = utiliseEnregistreur();  // before creeMidi()
//   creeMidi();                                   // Midi now opens the recorder
//   Midi->JoueNote(69, 500);
//   e.messages[0].statut == 0x90, e.messages[0].ms == time of sending
//   fermeMidi();
//
// Times are those of systeme().monotone() when the message was sent, so with
// SystemeVirtuel installed they are exact virtual milliseconds.
// Set present = false before creeMidi() to act as a machine with no MIDI
// device, or ouvertureEchoue = true for a device that will not open.
// retablitPeripheriques() (Peripheriques.h) goes back to the real outputs.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MessageMidi {
  std::uint32_t mot = 0;  // packed: status, data 1 << 8, data 2 << 16
  std::uint8_t statut = 0, donnee1 = 0, donnee2 = 0;
  std::int64_t ms = 0;              // systeme().monotone() in whole ms
  std::chrono::nanoseconds temps{};  // the same, exact

  std::string texte() const;  // "90 45 5F"
};

class EnregistreurMidi {
 public:
  std::vector<MessageMidi> messages;
  bool present = true;            // false: no MIDI device at all
  bool ouvertureEchoue = false;   // true: a device, but opening fails
  int ouvertures = 0;             // successful opens
  int fermetures = 0;             // closes
  std::size_t messagesALaFermeture = 0;  // messages.size() when it was last closed

  bool ouvert() const { return ouvertures > fermetures; }
  // Forgets the messages and the counts (not present / ouvertureEchoue).
  void clear();

  // Note numbers of the Note On messages, in order.
  std::vector<int> notesJouees() const;
  // Notes switched on and not yet switched off (0 when every Note On has its Note Off).
  int notesTenues() const;
};

// The recorder, emptied and put in place of the real outputs: the next
// midiOutGetNumDevs/midiOutOpen (so the next creeMidi()) use it. It keeps its
// messages after the output is closed, until clear() or the next call.
EnregistreurMidi& utiliseEnregistreur();
