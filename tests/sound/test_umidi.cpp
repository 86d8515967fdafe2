// TMidi: the bytes, channels, velocities and times of every message.
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BancSon.h"
#include "SortieMidi.h"
#include "Tirage.h"

namespace {
// One message as readable text, with its time counted from a start chosen by the caller of releve.
struct Attendu {
  std::string octets;
  std::int64_t ms;
};

// Passing 0 as depart leaves the recorder's clock times as they are; the figure tests pass the
// figure's start, so expected times begin at 0.
std::vector<Attendu> releve(const EnregistreurMidi& e, std::int64_t depart) {
  std::vector<Attendu> r;
  for (const auto& m : e.messages) r.push_back({m.texte(), m.ms - depart});
  return r;
}

// Both helpers sit in Attendu's own namespace so that argument-dependent lookup finds them from
// std::vector's comparison and from googletest's printer.
bool operator==(const Attendu& a, const Attendu& b) { return a.octets == b.octets && a.ms == b.ms; }
void PrintTo(const Attendu& a, std::ostream* os) { *os << a.octets << " @" << a.ms; }

// The All Notes Off message (controller 123, 7B) for each channel in order: c = 0 gives "B0 7B
// 00", c = 10 gives "BA 7B 00".
std::vector<Attendu> silences(std::int64_t ms) {
  std::vector<Attendu> r;
  const char* hex = "0123456789ABCDEF";
  for (int c = 0; c < 16; ++c) r.push_back({std::string("B") + hex[c] + " 7B 00", ms});
  return r;
}
}  // namespace

using Umidi = BancSon;

// joue is a plain function pointer, so the lambdas in the table cannot capture; they reach the
// global Midi when called, after ouvre().
struct CasFigure {
  const char* nom;
  void (*joue)();
  std::vector<Attendu> attendu;
};

// Compares whole message lists, so an extra, missing or reordered message fails too. Where one
// note follows another at the same millisecond, the Note Off of the first must come before the
// Note On of the next.
TEST_F(Umidi, FiguresSendTheirBytesAtTheirTimes) {
  // Note strings hold two decimal digits a note: "607276" is 60, 72, 76, sent as 3C, 48, 4C.
  // Velocity 5F is 95. Bravo climbs from 86 to 90 in steps of 50 ms, Erreur falls from 34 to 30 in
  // steps of 100 ms.
  const std::vector<CasFigure> cas = {
      {"JoueNote 69 500", [] { Midi->JoueNote(69, 500); }, {{"90 45 5F", 0}, {"80 45 00", 500}}},
      {"JoueAccord 60 72 76",
       [] { Midi->JoueAccord("607276", 500); },
       {{"90 3C 5F", 0}, {"90 48 5F", 0}, {"90 4C 5F", 0}, {"80 3C 00", 500}, {"80 48 00", 500}, {"80 4C 00", 500}}},
      {"JoueArpege, odd last character ignored",
       [] { Midi->JoueArpege("60647", 100); },
       {{"90 3C 5F", 0}, {"80 3C 00", 100}, {"90 40 5F", 100}, {"80 40 00", 200}}},
      {"Bravo",
       [] { Midi->Bravo(); },
       {{"90 56 5F", 0}, {"80 56 00", 50}, {"90 57 5F", 50}, {"80 57 00", 100}, {"90 58 5F", 100},
        {"80 58 00", 150}, {"90 59 5F", 150}, {"80 59 00", 200}, {"90 5A 5F", 200}, {"80 5A 00", 250}}},
      {"Erreur",
       [] { Midi->Erreur(); },
       {{"90 22 5F", 0}, {"80 22 00", 100}, {"90 21 5F", 100}, {"80 21 00", 200}, {"90 20 5F", 200},
        {"80 20 00", 300}, {"90 1F 5F", 300}, {"80 1F 00", 400}, {"90 1E 5F", 400}, {"80 1E 00", 500}}},
  };
  ouvre();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    enr->messages.clear();
    sys.heureLocale();  // 1 ms after the last figure: this one still starts a timeline of its own
    const std::int64_t debut = sys.maintenantMs();
    c.joue();
    EXPECT_EQ(releve(*enr, debut), c.attendu);
    // The last expected entry is the final Note Off, so its time is also the length of the
    // blocking call.
    EXPECT_EQ(sys.maintenantMs() - debut, c.attendu.back().ms) << "returns when the last note ends";
  }
}

// The give-up figure is fixed at its start (it can be rendered ahead), yet
// each note is drawn as when it read the clock itself at its own start: from
// the UTC time of day at its Note On, wrapping at midnight.
TEST_F(Umidi, HasardDrawsEachNoteFromTheClockAtItsOwnStart) {
  // An empty queue leaves the virtual clock to answer; the other case puts the day's wrap inside
  // the figure, as a day has 86'400'000 ms.
  const struct {
    const char* nom;
    std::deque<std::int64_t> graines;
  } cas[] = {{"the virtual clock", {}}, {"25 ms before midnight", {86'399'975}}};
  ouvre();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    enr->messages.clear();
    // Emptied so that the count below covers this figure alone.
    sys.lues.clear();
    sys.graines = c.graines;
    Midi->Hasard();
    // ASSERT rather than EXPECT, because lues[0] is read in the loop below.
    ASSERT_EQ(sys.lues.size(), 1u) << "one clock reading for the whole figure";
    const auto notes = enr->notesJouees();
    ASSERT_EQ(notes.size(), 10u);
    std::vector<std::int64_t> debuts;  // each Note On's time
    for (const auto& m : enr->messages)
      if (m.statut == 0x90) debuts.push_back(m.ms);
    ASSERT_EQ(debuts.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
      // Rebuilds the seed of note k from the single reading plus the note's offset. With a reading
      // of 86'399'975, a note starting 50 ms later has 86'400'025 % 86'400'000 = 25 as its seed.
      graineAleatoire = static_cast<std::uint32_t>((sys.lues[0] + debuts[k] - debuts[0]) % 86'400'000);
      // Reseeding before each tire makes every note independent of the draws before it; the range
      // 72 to 95 is 24 values.
      EXPECT_EQ(notes[k], 72 + tire(24)) << "note " << k << " is drawn from the clock at its start";
      EXPECT_GE(notes[k], 72);
      EXPECT_LE(notes[k], 95);
    }
    EXPECT_EQ(enr->messages.back().ms - enr->messages.front().ms, 500);
    EXPECT_EQ(enr->notesTenues(), 0);
    for (const auto& m : enr->messages)
      EXPECT_TRUE(m.statut == 0x90 ? m.donnee2 == 95 : m.statut == 0x80 && m.donnee2 == 0);
  }
}

TEST_F(Umidi, OpeningAndClosingSilenceSixteenChannels) {
  creeMidi();
  EXPECT_EQ(Midi->Etat, 0);
  EXPECT_NE(Midi->Handle, nullptr);
  EXPECT_EQ(enr->ouvertures, 1);
  EXPECT_EQ(releve(*enr, 0), silences(0)) << "after the open call";
  // Drops the opening messages, so that the list compared after fermeMidi holds the closing ones
  // only.
  enr->messages.clear();
  fermeMidi();
  EXPECT_EQ(Midi, nullptr);
  EXPECT_EQ(enr->fermetures, 1);
  EXPECT_EQ(releve(*enr, 0), silences(0));
  // The recorder notes its message count as the instrument is destroyed, so 16 here proves the
  // silences were sent before the close, which the list alone cannot show.
  EXPECT_EQ(enr->messagesALaFermeture, 16u) << "all sixteen before the close call";
  EXPECT_TRUE(sys.messages.empty());
  fermeMidi();  // a second end (signal, then normal end) does nothing
  EXPECT_EQ(enr->fermetures, 1);
}

// How the output is missing, then what creeMidi must do about it: boites is the number of message
// boxes, etatNegatif tells Etat -1 from a positive error code.
struct CasSansSon {
  const char* nom;
  bool present;
  bool ouvertureEchoue;
  std::size_t boites;
  bool etatNegatif;
};

TEST_F(Umidi, WithoutAWorkingDeviceAllIsSilentAndKeepsItsTiming) {
  // Only the missing device brings up a box and gives Etat -1; a device that refuses to open
  // leaves a positive Etat and no box.
  for (const CasSansSon& c : {CasSansSon{"no device", false, false, 1, true},
                              CasSansSon{"open failed", true, true, 0, false}}) {
    SCOPED_TRACE(c.nom);
    *enr = EnregistreurMidi{};
    // Both switches must be set before creeMidi, which looks for the device and tries to open it.
    enr->present = c.present;
    enr->ouvertureEchoue = c.ouvertureEchoue;
    sys.messages.clear();
    creeMidi();
    ASSERT_EQ(sys.messages.size(), c.boites);
    if (c.boites == 1) {
      EXPECT_EQ(sys.messages[0], "Aucun instrument MIDI n'a été trouvé");
    }
    EXPECT_EQ(Midi->Handle, nullptr);
    if (c.etatNegatif) {
      EXPECT_EQ(Midi->Etat, -1);
    } else {
      EXPECT_GT(Midi->Etat, 0);
    }
    const std::int64_t debut = sys.maintenantMs();
    Midi->Erreur();
    // Five notes of 100 ms: the waiting is done even though nothing is sent.
    EXPECT_EQ(sys.maintenantMs() - debut, 500);
    fermeMidi();
    EXPECT_TRUE(enr->messages.empty());
    EXPECT_EQ(enr->ouvertures, 0);
  }
}

// A back end that notes which threads asked whether it is there, in order.
class PeripheriqueObserve : public Peripherique {
 public:
  PeripheriqueObserve(bool estLa, std::vector<std::thread::id>& fils) : estLa_(estLa), fils_(fils) {}
  const char* nom() const override { return "observé"; }
  bool present(const ContexteSon&) override {
    // No lock guards this list, which two threads fill: it relies on the preparation's look ending
    // before creeMidi makes its own.
    fils_.push_back(std::this_thread::get_id());
    return estLa_;
  }
  std::unique_ptr<Instrument> ouvre(const ContexteSon&) override {
    // Overrides envoie alone, the rest of Instrument having default bodies; what is sent is
    // dropped.
    struct Muet : Instrument {
      void envoie(std::uint32_t) override {}
    };
    return std::make_unique<Muet>();
  }

 private:
  bool estLa_;
  std::vector<std::thread::id>& fils_;
};

TEST_F(Umidi, ThePreparationLooksForTheOutputOnItsOwnThreadAndCreeMidiWaitsForIt) {
  for (const bool estLa : {true, false}) {
    SCOPED_TRACE(estLa ? "a device" : "no device");
    // Declared before the guard below, so that it outlives the device that holds a reference to
    // it.
    std::vector<std::thread::id> fils;
    ListePeripheriques liste;
    liste.push_back(std::make_unique<PeripheriqueObserve>(estLa, fils));
    const PeripheriquesEnPlace enPlace(std::move(liste));
    sys.messages.clear();
    {
      PreparationMidi preparation(sortie);
      creeMidi(&sortie);
    }
    // The first look was the preparation's, finished before creeMidi looked again.
    ASSERT_GE(fils.size(), 2u);
    EXPECT_NE(fils.front(), std::this_thread::get_id());
    EXPECT_EQ(fils.back(), std::this_thread::get_id());
    // The box, when there is no device, is shown by creeMidi's caller.
    EXPECT_EQ(sys.messages.size(), estLa ? 0u : 1u);
    EXPECT_EQ(Midi->Etat, estLa ? 0 : -1);
    fermeMidi();
  }
}

TEST_F(Umidi, LateWakeUpsDoNotAddUp) {
  // Declared before its guard, so that it is still alive when the previous system is put back.
  SystemeEnRetard lent;
  const SystemeInstalle installe(lent);
  creeMidi();
  enr->messages.clear();
  Midi->JoueArpege("6064677260646772", 500);
  // A copy taken before fermeMidi adds its own messages to the recorder.
  const auto notes = enr->messages;
  ASSERT_EQ(notes.size(), 16u);
  // Odd entries are the Note Offs. Each may be 3 ms late but no more: the first at 503, the eighth
  // (k = 15) at 4003. Lateness that added up would push the later ones further.
  for (std::size_t k = 1; k < notes.size(); k += 2)
    EXPECT_EQ(notes[k].ms - notes[0].ms, 500 * static_cast<std::int64_t>(k / 2 + 1) + 3) << "Note Off " << k / 2;
  // Each message goes out with its deadline on the exact grid, however late
  // it was sent: an output that schedules on its own clock keeps the rhythm.
  EXPECT_EQ(notes[0].prevu, notes[0].temps) << "the first note starts the timeline";
  // A Note Off shares its deadline with the next Note On: the integer division gives 500 for both
  // k = 1 and k = 2, and 4000 for the last, k = 15.
  for (std::size_t k = 0; k < notes.size(); ++k)
    EXPECT_EQ(notes[k].prevu - notes[0].prevu, std::chrono::milliseconds(500 * static_cast<std::int64_t>((k + 1) / 2)))
        << "message " << k;
  fermeMidi();
}

// "6064" switches two notes on before the wait fails, and the exception must still reach the
// caller once both are released.
TEST_F(Umidi, ANoteCutShortByAnExceptionIsStillReleased) {
  SystemeEnRetard casse;
  casse.echoue = true;
  const SystemeInstalle installe(casse);
  creeMidi();
  enr->messages.clear();
  EXPECT_THROW(Midi->JoueAccord("6064", 500), std::runtime_error);
  EXPECT_EQ(enr->notesJouees().size(), 2u);
  EXPECT_EQ(enr->notesTenues(), 0);
  fermeMidi();
}

// Failed opens must also leave the handle null, hence the checks on h after them.
TEST_F(Umidi, OutputCallsRefuseWhatTheyDoNotKnow) {
  HMIDIOUT h = nullptr;
  EXPECT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, 0x30000), MMSYSERR_INVALFLAG);
  EXPECT_EQ(midiOutOpen(&h, 7, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(midiOutShortMsg(nullptr, 0x7B00B0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiOutShortMsgPrevu(nullptr, 0x7B00B0, std::chrono::nanoseconds{0}), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiOutClose(nullptr), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(midiOutGetNumDevs(), 1u);
  // The device count follows the recorder's switch at each call, with nothing remembered from the
  // call before.
  enr->present = false;
  EXPECT_EQ(midiOutGetNumDevs(), 0u);
  EXPECT_NE(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(h, nullptr);
}
