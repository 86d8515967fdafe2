/*
 * Records MIDI output in an EnregistreurMidi owned by the test. A back end in the output list
 * opens an instrument, and both hold a reference to that one recorder, which they read for their
 * behaviour and fill with messages, figures and counts. The recorder must therefore outlive them.
 */
#include "EnregistreurMidi.h"

#include <cstdio>
#include <map>

#include "Systeme.h"
#include "Umidi.h"

std::string MessageMidi::texte() const {
  char t[16];
  std::snprintf(t, sizeof t, "%02X %02X %02X", statut, donnee1, donnee2);
  return t;
}

void EnregistreurMidi::clear() {
  messages.clear();
  ouvertures = fermetures = 0;
  messagesALaFermeture = 0;
  figures.clear();
  coupes = 0;
}

// A Note On with velocity 0 is a Note Off in MIDI, so it is left out.
std::vector<int> EnregistreurMidi::notesJouees() const {
  std::vector<int> notes;
  for (const auto& m : messages)
    if ((m.statut & 0xF0) == 0x90 && m.donnee2 > 0) notes.push_back(m.donnee1);
  return notes;
}

// Replays the messages in order, counting per channel and note, so a note struck twice needs two
// releases. A release with nothing held is ignored.
int EnregistreurMidi::notesTenues() const {
  std::map<int, int> tenues;  // (channel << 8 | note) -> count
  for (const auto& m : messages) {
    // Note 60 on channel 2 gives 2 << 8 | 60 = 572; shifting right by 8 gives the channel back.
    const int cle = (m.statut & 0x0F) << 8 | m.donnee1;
    const int type = m.statut & 0xF0;
    if (type == 0x90 && m.donnee2 > 0) {
      ++tenues[cle];
    } else if ((type == 0x80 || type == 0x90) && tenues[cle] > 0) {
      --tenues[cle];
    } else if (type == 0xB0 && (m.donnee1 == 123 || m.donnee1 == 120)) {
      for (auto& [c, n] : tenues)
        if ((c >> 8) == (m.statut & 0x0F)) n = 0;
    }
  }
  int total = 0;
  for (const auto& [c, n] : tenues) total += n;
  return total;
}

namespace {
class InstrumentEnregistreur : public Instrument {
 public:
  explicit InstrumentEnregistreur(EnregistreurMidi& e) : e_(e) { ++e_.ouvertures; }
  ~InstrumentEnregistreur() override {
    ++e_.fermetures;
    e_.messagesALaFermeture = e_.messages.size();
  }
  InstrumentEnregistreur(const InstrumentEnregistreur&) = delete;
  InstrumentEnregistreur& operator=(const InstrumentEnregistreur&) = delete;

  // Due at once: the clock is read here, before envoiePrevu reads it again for the sending time.
  void envoie(std::uint32_t message) override { envoiePrevu(message, systeme().monotone()); }
  void envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) override {
    // The status is in the lowest byte: 0x5F4590 unpacks to 90, 45, 5F.
    MessageMidi m;
    m.mot = message;
    m.statut = static_cast<std::uint8_t>(message & 0xFF);
    m.donnee1 = static_cast<std::uint8_t>(message >> 8 & 0xFF);
    m.donnee2 = static_cast<std::uint8_t>(message >> 16 & 0xFF);
    m.temps = systeme().monotone();
    m.ms = std::chrono::duration_cast<std::chrono::milliseconds>(m.temps).count();
    m.prevu = prevu;
    e_.messages.push_back(m);
  }
  bool joueFigure(const Partition& p, std::chrono::nanoseconds debut) override {
    if (!e_.prendFigures) return false;
    e_.figures.push_back({p, debut, systeme().monotone()});
    return true;
  }
  void coupe() override { ++e_.coupes; }

 private:
  EnregistreurMidi& e_;
};

class PeripheriqueEnregistreur : public Peripherique {
 public:
  explicit PeripheriqueEnregistreur(EnregistreurMidi& e) : e_(e) {}
  const char* nom() const override { return "enregistreur"; }
  bool present(const ContexteSon&) override { return e_.present; }
  std::unique_ptr<Instrument> ouvre(const ContexteSon&) override {
    // Refused before an instrument exists, so ouvertures does not count it.
    if (e_.ouvertureEchoue) return nullptr;
    return std::make_unique<InstrumentEnregistreur>(e_);
  }

 private:
  EnregistreurMidi& e_;
};


ListePeripheriques seul(EnregistreurMidi& e) {
  ListePeripheriques l;
  l.push_back(std::make_unique<PeripheriqueEnregistreur>(e));
  return l;
}
}  // namespace

std::unique_ptr<Peripherique> peripheriqueEnregistreur(EnregistreurMidi& e) {
  return std::make_unique<PeripheriqueEnregistreur>(e);
}

PeripheriquesEnPlace::PeripheriquesEnPlace(ListePeripheriques liste)
    : avant_(remplacePeripheriques(std::move(liste))) {}

PeripheriquesEnPlace::~PeripheriquesEnPlace() {
  // Closed first, while the devices Midi may be open on are still in the list.
  fermeMidi();
  remplacePeripheriques(std::move(avant_));
}

// enregistreur_ is declared first, so it is ready here and still there when enPlace_ closes Midi.
EnregistreurEnPlace::EnregistreurEnPlace() : enPlace_(seul(enregistreur_)) {}
