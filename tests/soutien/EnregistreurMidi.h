#pragma once
// A MIDI output that records instead of sounding, for tests.
//
//   EnregistreurEnPlace enregistreur;  // before creeMidi()
//   creeMidi();                        // Midi now opens the recorder
//   Midi->JoueNote(69, 500);
//   enregistreur->messages[0].statut == 0x90, ….ms == time of sending
//   // leaving the scope closes Midi and puts the previous outputs back
//
// Times are those of systeme().monotone() when the message was sent, so with
// SystemeVirtuel installed they are exact virtual milliseconds.
// Set present = false before creeMidi() to act as a machine with no MIDI
// device, or ouvertureEchoue = true for a device that will not open.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Partition.h"
#include "Peripheriques.h"

struct MessageMidi {
  std::uint32_t mot = 0;  // packed: status, data 1 << 8, data 2 << 16
  std::uint8_t statut = 0, donnee1 = 0, donnee2 = 0;
  std::int64_t ms = 0;              // systeme().monotone() in whole ms
  std::chrono::nanoseconds temps{};  // the same, exact
  std::chrono::nanoseconds prevu{};  // when it was due (its figure's deadline), at most temps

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
  // As an output that renders ahead: it takes each fixed figure whole
  // (Instrument::joueFigure) and keeps it here instead of its messages.
  bool prendFigures = false;
  struct FigureRecue {
    Partition partition;
    std::chrono::nanoseconds debut{};  // when it was due
    std::chrono::nanoseconds recue{};  // systeme().monotone() when it came
  };
  std::vector<FigureRecue> figures;
  int coupes = 0;  // Instrument::coupe calls

  bool ouvert() const { return ouvertures > fermetures; }
  // Forgets the messages and the counts (not present / ouvertureEchoue).
  void clear();

  // Note numbers of the Note On messages, in order.
  std::vector<int> notesJouees() const;
  // Notes switched on and not yet switched off (0 when every Note On has its Note Off).
  int notesTenues() const;
};

// `liste` in force as the MIDI outputs while the guard lives (the next
// creeMidi() chooses among them). On leaving, Midi is closed (fermeMidi: it
// may be open on one of them) and the outputs that were there come back.
class PeripheriquesEnPlace {
 public:
  explicit PeripheriquesEnPlace(ListePeripheriques liste);
  ~PeripheriquesEnPlace();
  PeripheriquesEnPlace(const PeripheriquesEnPlace&) = delete;
  PeripheriquesEnPlace& operator=(const PeripheriquesEnPlace&) = delete;

 private:
  ListePeripheriques avant_;
};

// A back end of the list that opens on e.
std::unique_ptr<Peripherique> peripheriqueEnregistreur(EnregistreurMidi& e);

// A recorder as the one MIDI output while the guard lives. It keeps its
// messages after the output is closed, until clear().
class EnregistreurEnPlace {
 public:
  EnregistreurEnPlace();
  EnregistreurMidi& operator*() { return enregistreur_; }
  EnregistreurMidi* operator->() { return &enregistreur_; }

 private:
  EnregistreurMidi enregistreur_;  // outlives the output opened on it
  PeripheriquesEnPlace enPlace_;
};
