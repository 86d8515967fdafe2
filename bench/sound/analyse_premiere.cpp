// Onsets of the first question of each launch in a recording of the sound
// server's output, against the clicks on the play button: the reference A
// after the click, the figure after the A, the gaps between its four notes.
// Prints each launch's figures and errors, then how many launches keep
// A within 150 ms of the click, the figure at 1300 +- 20 ms after the A and
// every gap at 500 +- 20 ms.
// Usage: analyse_premiere RAW_FLOAT32_MONO RATE END_NS CLICK_NS...
// (END_NS: the clock reading when the recording's last sample was taken;
// CLICK_NS: when each click was made, the midpoint of the clicking command.)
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

// Loudness (RMS) around t, to tell a note from silence.
double niveau(const std::vector<float>& son, int frequence, double t) {
  const auto a = static_cast<std::size_t>(std::max(0.0, t) * frequence);
  const auto b = std::min(son.size(), a + static_cast<std::size_t>(0.05 * frequence));
  double e = 0;
  for (std::size_t k = a; k < b; ++k) e += static_cast<double>(son[k]) * son[k];
  return b > a ? std::sqrt(e / static_cast<double>(b - a)) : 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RAW RATE END_NS CLICK_NS...\n", argv[0]);
    return 2;
  }
  const std::vector<float> son = lis(argv[1]);
  const int frequence = std::atoi(argv[2]);
  const double fin = std::strtod(argv[3], nullptr) / 1e9;
  const double debut = fin - static_cast<double>(son.size()) / frequence;  // clock time of sample 0
  int bons = 0, lancements = 0;
  double pireA = 0, pireFigure = 0, pireEcart = 0;
  for (int i = 4; i < argc; ++i, ++lancements) {
    const double clic = std::strtod(argv[i], nullptr) / 1e9 - debut;  // seconds into the recording
    const double a = attaque(son, frequence, clic - 0.05, clic + 1.2);
    if (niveau(son, frequence, a + 0.02) < 1e-3) {
      std::printf("launch %d: no sound after the click\n", i - 3);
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
    const double retardA = (a - clic) * 1000, figure = (notes[0] - a) * 1000;
    bool bon = retardA <= 150 && std::fabs(figure - 1300) <= 20;
    std::printf("launch %2d: A %6.1f ms after the click; figure %7.1f ms after the A (%+6.1f); gaps", i - 3, retardA,
                figure, figure - 1300);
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
  std::printf("%d of %d launches within bounds; worst: A %.1f ms after the click, figure %+.1f ms off 1300, gap %.1f ms off 500\n",
              bons, lancements, pireA, pireFigure, pireEcart);
  return 0;
}
