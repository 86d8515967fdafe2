#include "Umidi.h"

#include <chrono>
#include <vector>

#include "FilSortie.h"
#include "Peripheriques.h"
#include "Partition.h"
#include "Systeme.h"
#include "Tirage.h"

TMidi* Midi = nullptr;

namespace {
constexpr const char* texteAucunInstrument = "Aucun instrument MIDI n'a été trouvé";

// After a message pump (Recommence), a figure that starts this soon after the
// end of the last one goes on with its timeline: the lateness of the last
// wake-up (a few ms on a loaded machine), or a pump with little to do, then
// never adds up, and an avalanche's chords stay on their 200 ms grid; its
// first note is shortened by at most this much. Anything longer (a handler
// that played a figure) starts a new timeline.
constexpr std::chrono::milliseconds enchainement{20};

// The timeline of the figure being played: deadlines are counted from its
// first message (or first pause).
struct Chronologie {
  int profondeur = 0;
  bool commencee = false;
  bool suivable = false;  // after a pump: curseur is the end of the last note, which may be continued
  std::chrono::nanoseconds curseur{0};

  void commence() {
    if (commencee) return;
    const auto maintenant = systeme().monotone();
    if (!suivable || maintenant < curseur || maintenant - curseur > enchainement) curseur = maintenant;
    commencee = true;
  }
  void avance(std::int32_t duree) {
    commence();
    if (duree > 0) curseur += std::chrono::milliseconds(duree);
    systeme().dormirJusqua(curseur);
  }
  // Sleeps until t when it lies ahead of the cursor (a timeline only waits
  // when time moves on: late wake-ups never add up).
  void jusqua(std::chrono::nanoseconds t) {
    if (t <= curseur) return;
    curseur = t;
    systeme().dormirJusqua(curseur);
  }
  std::uint64_t figures = 0;  // figures handed to the output so far
} ligne;

// Length of the give-up figure's notes; each is drawn from the clock value
// it would have had at its own start.
constexpr std::int32_t dureeHasard = 50;
constexpr std::int64_t msParJour = 86'400'000;

// Notes switched on and not yet off, so that none is ever left sounding.
std::vector<std::uint8_t> tenues;

// A message of the timeline goes out with its deadline, not with the moment
// this thread got to send it: on a busy machine the wake-up from a pause can
// come tens of ms late (a paint in the message pump, the scheduler), and an
// output that schedules on its own clock then still places the note on the
// grid. Outside a timeline (releasing held notes) it goes out now.
void envoieALHeure(TMidi& m, std::uint32_t msg) {
  if (ligne.commencee) {
    midiOutShortMsgPrevu(m.Handle, msg, ligne.curseur);  // reached already: commence() or a sleep until it
  } else {
    m.Envoie(msg);
  }
}

// One message of a figure sent by the player itself, noting which notes it
// leaves sounding.
void envoieNote(TMidi& m, std::uint32_t msg) {
  const auto statut = static_cast<std::uint8_t>(msg & 0xF0);
  const auto note = static_cast<std::uint8_t>(msg >> 8 & 0x7F);
  const bool allume = statut == 0x90 && (msg >> 16 & 0x7F) != 0;
  if (allume) tenues.push_back(note);
  if (!allume && (statut == 0x80 || statut == 0x90))
    for (auto it = tenues.begin(); it != tenues.end(); ++it)
      if (*it == note) {
        tenues.erase(it);
        break;
      }
  envoieALHeure(m, msg);
}

void noteOff(TMidi& m, std::uint8_t note) { envoieNote(m, messageCourt(0x80, note, 0)); }

void relacheTout(TMidi& m) {
  while (!tenues.empty()) noteOff(m, tenues.front());
}
}  // namespace

TMidi::Figure::Figure() {
  // The output may have been closed while idle: it opens again first.
  if (ligne.profondeur++ == 0 && Midi != nullptr && Midi->sortie() != nullptr) Midi->sortie()->avantFigure();
}

TMidi::Figure::~Figure() {
  if (--ligne.profondeur > 0) return;
  ligne.commencee = ligne.suivable = false;
  if (Midi != nullptr) relacheTout(*Midi);
}

void TMidi::Pause(std::int32_t duree) { ligne.avance(duree); }

void TMidi::Recommence() {
  ligne.suivable = ligne.suivable || ligne.commencee;
  ligne.commencee = false;
}

TMidi::TMidi(FilSortie* sortie) : sortie_(sortie) { Etat = Ouvre(); }

std::int32_t TMidi::Ouvre() {
  if (sortie_ != nullptr) reprendPeripheriques(*sortie_);
  if (midiOutGetNumDevs() == 0) {
    ditPourquoiSansSon();
    systeme().messageSimple(texteAucunInstrument);
    return -1;
  }
  const MMRESULT r = midiOutOpen(&Handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
  if (sortie_ != nullptr) confieSortie(Handle, *sortie_);
  for (std::uint8_t canal = 1; canal <= 16; ++canal) Silence(canal);
  return static_cast<std::int32_t>(r);
}

std::int32_t TMidi::Ferme() {
  relacheTout(*this);
  for (std::uint8_t canal = 1; canal <= 16; ++canal) Silence(canal);
  const MMRESULT r = midiOutClose(Handle);
  Handle = nullptr;
  return static_cast<std::int32_t>(r);
}

void TMidi::Envoie(std::uint32_t m) { midiOutShortMsg(Handle, m); }

void TMidi::Silence(std::uint8_t canal) {
  Envoie(messageCourt(static_cast<std::uint8_t>(0xB0 + canal - 1), 123, 0));
}

void TMidi::Joue(const Partition& p, const std::vector<Repere>& reperes) {
  Figure f;
  ligne.commence();
  const auto origine = ligne.curseur;
  ++ligne.figures;
  const bool prise = Handle != nullptr && midiOutFigure(Handle, p, origine) == MMSYSERR_NOERROR;
  auto message = p.messages.begin();
  auto repere = reperes.begin();
  // In time order; a mark goes before the messages of its instant.
  while (repere != reperes.end() || (!prise && message != p.messages.end())) {
    const bool aRepere = repere != reperes.end() && (prise || message == p.messages.end() || repere->quand <= message->quand);
    ligne.jusqua(origine + (aRepere ? repere->quand : message->quand));
    if (aRepere) {
      (repere++)->action();
    } else {
      envoieNote(*this, (message++)->message);
    }
  }
  ligne.jusqua(origine + p.duree);  // the window goes on at the figure's known end
}

void TMidi::JoueNote(std::uint8_t note, std::int32_t duree) {
  Partition p;
  p.note(note, duree);
  Joue(p);
}

void TMidi::JoueArpege(const std::string& notes, std::int32_t duree) {
  Partition p;
  for (const std::uint8_t n : notesDe(notes)) p.note(n, duree);
  Joue(p);
}

void TMidi::JoueAccord(const std::string& notes, std::int32_t duree) {
  Partition p;
  p.accord(notesDe(notes), duree);
  Joue(p);
}

void TMidi::Bravo() { JoueArpege("8687888990", 50); }

void TMidi::Erreur() { JoueArpege("3433323130", 100); }

void TMidi::Hasard() {
  // Played note by note, each note was drawn just after a reseed from the
  // clock at its start: the same draws, from one reading.
  const std::int64_t lu = systeme().msUtcDuJour();
  Partition p;
  for (int k = 0; k < 10; ++k) {
    graineAleatoire = static_cast<std::uint32_t>((lu + std::int64_t{dureeHasard} * k) % msParJour);
    p.note(static_cast<std::uint8_t>(72 + tire(24)), dureeHasard);
  }
  Joue(p);
}

void TMidi::Coupe() {
  if (Handle != nullptr) midiOutCoupe(Handle);
}

std::uint64_t TMidi::Figures() { return ligne.figures; }

PreparationMidi::PreparationMidi(FilSortie& sortie) : sortie_(sortie) { preparePeripheriques(sortie_); }

PreparationMidi::~PreparationMidi() = default;

void PreparationMidi::attend() { reprendPeripheriques(sortie_); }

void creeMidi(FilSortie* sortie) {
  if (Midi == nullptr) Midi = new TMidi(sortie);  // waits for the preparation, bounded
}

void fermeMidi() {
  if (Midi == nullptr) return;
  TMidi* m = Midi;
  Midi = nullptr;
  FilSortie* sortie = m->sortie();
  m->Ferme();
  delete m;
  if (sortie != nullptr) sortie->termine();
}
