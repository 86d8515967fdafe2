// Message timing on the real clock: how far each message goes out from its
// ideal time, over a 2 s arpeggio and a 36 s avalanche (180 chords).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Audition.h"
#include "EnPlace.h"
#include "EnregistreurMidi.h"
#include "Graines.h"
#include "SystemeReel.h"
#include "Umidi.h"

namespace {
// The real clock, with a seed that makes every avalanche run go from chord 0 to 17.
class SystemeBanc : public SystemeReel {
 public:
  std::int64_t msUtcDuJour() override { return graine; }
  std::int64_t graine = 0;
};

// Ideal time of message k (ms after the first): pairs of messages at pas ms, or
// groups of four (two Note Ons, two Note Offs) for chords.
void rapporte(const char* nom, const std::vector<MessageMidi>& m, const std::vector<double>& ideal) {
  double plusGrand = 0, somme = 0;
  const auto t0 = m.front().temps;
  for (std::size_t k = 0; k < m.size(); ++k) {
    const double ecart = std::fabs(std::chrono::duration<double, std::milli>(m[k].temps - t0).count() - ideal[k]);
    plusGrand = std::max(plusGrand, ecart);
    somme += ecart;
  }
  const double derive =
      std::chrono::duration<double, std::milli>(m.back().temps - t0).count() - ideal.back();
  std::printf("%-28s %4zu messages  largest |send - ideal| %.3f ms  mean %.3f ms  drift first->last %+.3f ms\n", nom,
              m.size(), plusGrand, somme / static_cast<double>(m.size()), derive);
}
}  // namespace

int main() {
  SystemeBanc sys;
  const SystemeInstalle installe(sys);
  EnregistreurEnPlace enregistreur;
  EnregistreurMidi& e = *enregistreur;
  creeMidi();

  e.messages.clear();
  Midi->JoueArpege("60646772", 500);
  std::vector<double> ideal;
  for (int k = 0; k < 8; ++k) ideal.push_back(500.0 * ((k + 1) / 2));
  rapporte("arpeggio 4 x 500 ms", e.messages, ideal);

  sys.graine = graineDonnant(0, 17);
  EtatSerie etat;
  etat.ton = 1;
  etat.tonique = 60;
  e.messages.clear();
  avalanchesmaj(etat, 1);
  ideal.clear();
  for (std::size_t k = 0; k < e.messages.size(); ++k) ideal.push_back(200.0 * static_cast<double>(k / 4 + k % 4 / 2));
  rapporte("avalanche 180 x 200 ms", e.messages, ideal);
  double plusLong = 0;  // each chord's own length, whatever the grid
  for (std::size_t k = 0; k + 3 < e.messages.size(); k += 4)
    plusLong = std::max(plusLong, std::fabs(std::chrono::duration<double, std::milli>(e.messages[k + 2].temps -
                                                                                       e.messages[k].temps)
                                                 .count() -
                                             200.0));
  std::printf("%-28s largest |chord length - 200 ms| %.3f ms\n", "", plusLong);

  fermeMidi();
  return 0;
}
