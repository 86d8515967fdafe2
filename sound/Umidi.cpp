#include "Umidi.h"

#include <chrono>
#include <vector>

#include "FilSortie.h"
#include "Peripheriques.h"
#include "Systeme.h"
#include "Tirage.h"

TMidi* Midi = nullptr;

namespace {
constexpr std::uint8_t velocite = 95;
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
} ligne;

// Notes switched on and not yet off, so that none is ever left sounding.
std::vector<std::uint8_t> tenues;

constexpr std::uint32_t message(std::uint8_t statut, std::uint8_t d1, std::uint8_t d2) {
  return static_cast<std::uint32_t>(statut) | static_cast<std::uint32_t>(d1) << 8 |
         static_cast<std::uint32_t>(d2) << 16;
}

// Notes of a note string: pairs of decimal digits, a last odd character ignored.
std::vector<std::uint8_t> notesDe(const std::string& notes) {
  std::vector<std::uint8_t> n;
  for (std::size_t k = 0; k + 1 < notes.size(); k += 2) {
    const char a = notes[k], b = notes[k + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') continue;  // never built by the program
    n.push_back(static_cast<std::uint8_t>((a - '0') * 10 + (b - '0')));
  }
  return n;
}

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

void noteOn(TMidi& m, std::uint8_t note) {
  ligne.commence();
  tenues.push_back(note);
  envoieALHeure(m, message(0x90, note, velocite));
}

void noteOff(TMidi& m, std::uint8_t note) {
  for (auto it = tenues.begin(); it != tenues.end(); ++it)
    if (*it == note) {
      tenues.erase(it);
      break;
    }
  envoieALHeure(m, message(0x80, note, 0));
}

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
  Envoie(message(static_cast<std::uint8_t>(0xB0 + canal - 1), 123, 0));
}

void TMidi::JoueNote(std::uint8_t note, std::int32_t duree) {
  Figure f;
  noteOn(*this, note);
  Pause(duree);
  noteOff(*this, note);
}

void TMidi::JoueArpege(const std::string& notes, std::int32_t duree) {
  Figure f;
  for (const std::uint8_t n : notesDe(notes)) JoueNote(n, duree);
}

void TMidi::JoueAccord(const std::string& notes, std::int32_t duree) {
  Figure f;
  const auto n = notesDe(notes);
  for (const std::uint8_t x : n) noteOn(*this, x);
  Pause(duree);
  for (const std::uint8_t x : n) noteOff(*this, x);
}

void TMidi::Bravo() { JoueArpege("8687888990", 50); }

void TMidi::Erreur() { JoueArpege("3433323130", 100); }

void TMidi::Hasard() {
  Figure f;
  for (int k = 0; k < 10; ++k) JoueNote(static_cast<std::uint8_t>(72 + hasard(systeme(), 24)), 50);
}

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
