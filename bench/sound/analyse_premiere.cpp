// Onsets of the first question of each launch in a recording of the sound
// server's output, against the clicks on the play button: the reference A
// after the click, the figure after the A, the gaps between its four notes.
// Prints each launch's figures and errors, then how many launches keep
// A within 150 ms of the click, the figure at 1300 +- 20 ms after the A and
// every gap at 500 +- 20 ms.
// Usage: analyse_premiere RAW_FLOAT32_MONO RATE END_NS CLICK_NS... [rREF_NS...]
// (END_NS: the clock reading when the recording's last sample was taken;
// CLICK_NS: when each click was made, the midpoint of the clicking command;
// rREF_NS: when a reference click reached the sink, from clic_reference.)
// The reference clicks calibrate the recording's placement on the clock:
// each is found the way an A is, and its offset from its known instant is
// what the placement adds to every delay near it (its start-up, what the
// recorder lost). Each launch's A is then also given less the mean offset
// of the reference clicks just before and just after it, and the bounds
// are checked on that calibrated delay.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AnalyseSon.h"

namespace {
std::vector<float> lis(const char* chemin) {
  std::vector<float> son;
  FILE* f = std::fopen(chemin, "rb");
  if (f == nullptr) return son;
  struct stat st {};
  fstat(fileno(f), &st);
  son.resize(static_cast<std::size_t>(st.st_size) / sizeof(float));
  son.resize(std::fread(son.data(), sizeof(float), son.size(), f));
  std::fclose(f);
  return son;
}

// The sound that starts after t, found the way the benchmark finds an A.
double attaqueApres(const std::vector<float>& son, int frequence, double t) {
  return attaque(son, frequence, t - 0.05, t + 1.2);
}

// Whether the recording holds t and `apres` seconds after it: a recorder
// that lost more than the time before t (or a PipeWire graph stopped that
// long, whose null sink never plays that time) places t before the
// recording's start.
bool tient(const std::vector<float>& son, int frequence, double t, double apres) {
  return t - 0.05 >= 0 && t + apres <= static_cast<double>(son.size()) / frequence;
}

// Loudness (RMS) around t, to tell a note from silence.
double niveau(const std::vector<float>& son, int frequence, double t) {
  const auto a = static_cast<std::size_t>(std::max(0.0, t) * frequence);
  const auto b = std::min(son.size(), a + static_cast<std::size_t>(0.05 * frequence));
  double e = 0;
  for (std::size_t k = a; k < b; ++k) e += static_cast<double>(son[k]) * son[k];
  return b > a ? std::sqrt(e / static_cast<double>(b - a)) : 0;
}

struct Reference {
  double instant;   // s into the recording, from the client's clock
  double decalage;  // ms, where the recording has it, less its instant
};

// The calibration for a click at t: the mean offset of the reference
// clicks just before and just after it, or of the one there is, and half
// their difference (what the recorder lost between them, placing every
// sound before the loss late by as much); false when there is none.
bool calibration(const std::vector<Reference>& refs, double t, double& decalage, double& doute) {
  const Reference *avant = nullptr, *apres = nullptr;
  for (const auto& r : refs) {
    if (r.instant <= t && (avant == nullptr || r.instant > avant->instant)) avant = &r;
    if (r.instant > t && (apres == nullptr || r.instant < apres->instant)) apres = &r;
  }
  if (avant == nullptr && apres == nullptr) return false;
  decalage = avant == nullptr ? apres->decalage
             : apres == nullptr ? avant->decalage
                                : (avant->decalage + apres->decalage) / 2;
  doute = avant == nullptr || apres == nullptr ? 0 : std::fabs(avant->decalage - apres->decalage) / 2;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RAW RATE END_NS CLICK_NS... [rREF_NS...]\n", argv[0]);
    return 2;
  }
  const std::vector<float> son = lis(argv[1]);
  const int frequence = std::atoi(argv[2]);
  const double fin = std::strtod(argv[3], nullptr) / 1e9;
  const double debut = fin - static_cast<double>(son.size()) / frequence;  // clock time of sample 0
  std::vector<double> clics;
  std::vector<Reference> refs;
  for (int i = 4; i < argc; ++i) {
    const bool ref = argv[i][0] == 'r';
    const double t = std::strtod(argv[i] + (ref ? 1 : 0), nullptr) / 1e9 - debut;  // seconds into the recording
    if (!ref) {
      clics.push_back(t);
      continue;
    }
    if (!tient(son, frequence, t, 0.2)) {  // the burst
      std::printf("reference at %.3f s: outside the recording\n", t);
      continue;
    }
    const double a = attaqueApres(son, frequence, t);
    if (niveau(son, frequence, a + 0.02) < 1e-3) {
      std::printf("reference %zu: not heard\n", refs.size() + 1);
      continue;
    }
    refs.push_back({t, (a - t) * 1000});
    std::printf("reference %zu: heard %+6.1f ms from its instant at the sink\n", refs.size(), refs.back().decalage);
  }
  if (!refs.empty()) {
    double bas = refs[0].decalage, haut = bas;
    for (const auto& r : refs) bas = std::min(bas, r.decalage), haut = std::max(haut, r.decalage);
    std::printf("calibration: the recording places a sound %+.1f to %+.1f ms from its instant (%zu reference clicks)\n",
                bas, haut, refs.size());
  }
  int bons = 0, lancements = 0;
  double pireA = 0, pireFigure = 0, pireEcart = 0;
  for (std::size_t i = 0; i < clics.size(); ++i, ++lancements) {
    const double clic = clics[i];
    if (!tient(son, frequence, clic, 3.5)) {  // a question
      std::printf("launch %zu: the click at %.3f s is outside the recording\n", i + 1, clic);
      continue;
    }
    const double a = attaqueApres(son, frequence, clic);
    if (niveau(son, frequence, a + 0.02) < 1e-3) {
      std::printf("launch %zu: no sound after the click\n", i + 1);
      continue;
    }
    double notes[4];
    double avant = a;
    for (int n = 0; n < 4; ++n) {
      // The first note between 0.75 s early and 0.25 s late, short of the second one.
      notes[n] = n == 0 ? attaque(son, frequence, a + 0.55, a + 1.55)
                        : attaque(son, frequence, avant + 0.25, avant + 0.75);
      avant = notes[n];
    }
    const double brut = (a - clic) * 1000, figure = (notes[0] - a) * 1000;
    double decalage = 0, doute = 0;
    const bool calibre = calibration(refs, clic, decalage, doute);
    const double retardA = brut - decalage;
    bool bon = retardA <= 150 && std::fabs(figure - 1300) <= 20;
    std::printf("launch %2zu: A %6.1f ms after the click", i + 1, brut);
    if (calibre) std::printf(" (%6.1f calibrated, offset %+5.1f +- %.1f)", retardA, decalage, doute);
    std::printf("; figure %7.1f ms after the A (%+6.1f); gaps", figure, figure - 1300);
    pireA = std::max(pireA, retardA);
    pireFigure = std::max(pireFigure, std::fabs(figure - 1300));
    for (int n = 1; n < 4; ++n) {
      const double ecart = (notes[n] - notes[n - 1]) * 1000;
      std::printf(" %6.1f", ecart);
      bon = bon && std::fabs(ecart - 500) <= 20;
      pireEcart = std::max(pireEcart, std::fabs(ecart - 500));
    }
    std::printf("%s\n", bon ? "" : "   <- out of bounds");
    bons += bon ? 1 : 0;
  }
  std::printf("%d of %d launches within bounds; worst: A %.1f ms after the click%s, figure %+.1f ms off 1300, gap %.1f ms off 500\n",
              bons, lancements, pireA, refs.empty() ? "" : " (calibrated)", pireFigure, pireEcart);
  return 0;
}
