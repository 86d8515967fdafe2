// Exercise 6: ten runs of two-note chords along the key's scale.
#include <string>

#include "Audition.h"
#include "DemandeFin.h"
#include "Systeme.h"
#include "Tirage.h"
#include "Umidi.h"

namespace {
// Semitones of the scale from its second degree up over five octaves, two
// digits each: major, and harmonic minor (minor third and sixth, major seventh).
constexpr const char* gammeMajeure = "0204050709111214161719212324262829313335363840414345474850525355575960";
constexpr const char* gammeMineure = "0203050708111214151719202324262729313235363839414344474850515355565960";

constexpr int courses = 10;
constexpr int dyades = 18;       // ends of a run are draws below this
constexpr int ecart = 5;         // scale steps between the two notes
constexpr int octaveBas = -12;   // offsets count from the tonic an octave down
constexpr int dureeDyade = 200;  // ms

int entree(const char* gamme, int k) { return (gamme[2 * k] - '0') * 10 + (gamme[2 * k + 1] - '0'); }

// The message pump, with the timeline cut on both sides: handlers run there
// play on their own timelines, and the next chord starts a new one.
void pompe() {
  TMidi::Recommence();
  systeme().traiteMessages();
  TMidi::Recommence();
}
}  // namespace

void avalanchesmaj(EtatSerie& etat, std::int32_t cle) {
  const char* gamme = cle >= 13 ? gammeMineure : gammeMajeure;
  TMidi::Figure avalanche;  // one timeline, started again after each pump
  for (int course = 0; course < courses; ++course) {
    reseme(systeme());
    const int debut = tire(dyades);
    const int fin = tire(dyades);
    const int pas = fin >= debut ? 1 : -1;
    for (int i = debut;; i += pas) {
      const int bas = entree(gamme, i) + etat.tonique + octaveBas;
      const int haut = entree(gamme, i + ecart) + etat.tonique + octaveBas;
      const std::string dyade = std::to_string(bas) + std::to_string(haut);
      const std::uint64_t jouees = TMidi::Figures();
      pompe();
      if (etat.repondu || finDemandee() || Midi == nullptr) {
        // The last chord's release stops here, unless a handler played since.
        if (Midi != nullptr && TMidi::Figures() == jouees) Midi->Coupe();
        return;
      }
      Midi->JoueAccord(dyade, dureeDyade);
      if (i == fin) break;
    }
  }
}
