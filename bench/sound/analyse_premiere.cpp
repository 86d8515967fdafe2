// Onsets of each launch's first question in a recording of the sound
// server's output, against the clicks on the play button: the reference A
// after the click, the figure after the A, the gaps between its four notes;
// and the answer figure (success or failure) against the click on an answer.
// Prints each launch's figures, then how many launches keep the A within
// the bound (-b MS, 40 by default) of the click, the figure at 1300 +- 10 ms
// after the A, every gap at 500 +- 10 ms, and the answer figure within its
// bound (-r MS, 40 by default) of its click; then the range of each figure.
// Usage: analyse_premiere [-b MS] [-r MS] RAW_FLOAT32_MONO RATE END_NS MARK...
// END_NS: the clock reading when the recording's last sample was taken.
// Each MARK is a clock reading in ns, its first letter saying what it is:
//   NS    a click on the play or replay button: a question starts
//   aNS   a click on an answer, after the question's figure has ended
//   rNS   when a reference click reached the sink (from clic_reference)
//   cNS   when a stopped sound server was let go: until the next question
//         the recording must stay silent (what was queued before the stop
//         is not played late)
// The reference clicks calibrate the recording's placement on the clock:
// each is found the way an A is, and its offset from its known instant is
// what the placement adds to every delay near it (its start-up, what the
// recorder lost). Each delay is also given less the mean offset of the
// reference clicks just before and just after it, and the bounds are
// checked on that calibrated delay.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AnalyseSon.h"

namespace {
constexpr double toleranceFigure = 10, toleranceEcart = 10;  // ms
constexpr double silence = 1e-3;                               // RMS below which nothing sounds
constexpr double pointe = 30;  // ms a reference may stand above both neighbours before it counts as played late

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

// The first note of a figure of several that starts after t: the strongest
// attack is any of its notes, so the earliest attack at least a quarter as
// strong is taken, then placed where it peaks within 20 ms.
double premiereAttaqueApres(const std::vector<float>& son, int frequence, double t) {
  constexpr double pas = 0.002;
  const double fin = t + 1.2;
  const double plusForte = attaqueApres(son, frequence, t);
  // The energy of the first difference over one 6 ms window, as attaque measures it.
  const auto energie = [&](double x) {
    const auto k = static_cast<std::size_t>(std::max(0.0, x) * frequence);
    double e = 0;
    for (std::size_t j = k; j < k + 256 && j < son.size(); ++j) {
      const double d = j > 0 ? son[j] - son[j - 1] : son[j];
      e += d * d;
    }
    return e;
  };
  const double fenetre = 256.0 / frequence;
  const double forte = energie(plusForte) - energie(plusForte - fenetre);
  for (double x = t - 0.05; x < fin; x += pas)
    if (energie(x) - energie(x - fenetre) >= forte / 4) return attaque(son, frequence, x, std::min(fin, x + 0.02));
  return plusForte;
}

// Whether the recording holds t and `apres` seconds after it: a recorder
// that lost more than the time before t (or a PipeWire graph stopped that
// long, whose null sink never plays that time) places t before the
// recording's start.
bool tient(const std::vector<float>& son, int frequence, double t, double apres) {
  return t - 0.05 >= 0 && t + apres <= static_cast<double>(son.size()) / frequence;
}

// Loudness (RMS) over `duree` seconds from t, to tell a note from silence.
double niveau(const std::vector<float>& son, int frequence, double t, double duree = 0.05) {
  const auto a = static_cast<std::size_t>(std::max(0.0, t) * frequence);
  const auto b = std::min(son.size(), a + static_cast<std::size_t>(duree * frequence));
  double e = 0;
  for (std::size_t k = a; k < b; ++k) e += static_cast<double>(son[k]) * son[k];
  return b > a ? std::sqrt(e / static_cast<double>(b - a)) : 0;
}

// How long sound is heard between a and b, in 10 ms windows.
double sonore(const std::vector<float>& son, int frequence, double a, double b) {
  double duree = 0;
  for (double t = std::max(0.0, a); t + 0.01 <= b; t += 0.01) duree += niveau(son, frequence, t, 0.01) >= silence ? 10 : 0;
  return duree;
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

// The smallest and largest of a series of figures.
struct Etendue {
  double bas = 0, haut = 0;
  int n = 0;
  void ajoute(double x) {
    bas = n == 0 ? x : std::min(bas, x);
    haut = n == 0 ? x : std::max(haut, x);
    ++n;
  }
  std::string texte() const {
    char t[64];
    if (n == 0) return " -";
    std::snprintf(t, sizeof t, " %+.1f to %+.1f", bas, haut);
    return t;
  }
};

struct Marque {
  char genre;  // 'q' question, 'a' answer, 'r' reference, 'c' server let go
  double t;    // s into the recording
};
}  // namespace

int main(int argc, char** argv) {
  double borne = 40, borneReponse = 40;
  int premier = 1;
  while (premier + 1 < argc && (std::strcmp(argv[premier], "-b") == 0 || std::strcmp(argv[premier], "-r") == 0)) {
    (argv[premier][1] == 'b' ? borne : borneReponse) = std::strtod(argv[premier + 1], nullptr);
    premier += 2;
  }
  if (argc < premier + 4) {
    std::fprintf(stderr, "usage: %s [-b MS] [-r MS] RAW RATE END_NS MARK...\n", argv[0]);
    return 2;
  }
  const std::vector<float> son = lis(argv[premier]);
  const int frequence = std::atoi(argv[premier + 1]);
  const double fin = std::strtod(argv[premier + 2], nullptr) / 1e9;
  const double debut = fin - static_cast<double>(son.size()) / frequence;  // clock time of sample 0
  std::vector<Marque> marques;
  std::vector<Reference> refs;
  for (int i = premier + 3; i < argc; ++i) {
    const bool lettre = std::strchr("arc", argv[i][0]) != nullptr && argv[i][0] != '\0';
    const char genre = lettre ? argv[i][0] : 'q';
    const double t = std::strtod(argv[i] + (lettre ? 1 : 0), nullptr) / 1e9 - debut;  // seconds into the recording
    marques.push_back({genre, t});
    if (genre != 'r') continue;
    if (!tient(son, frequence, t, 0.2)) {  // the burst
      std::printf("reference at %.3f s: outside the recording\n", t);
      continue;
    }
    // Heard within 400 ms of its instant: an answer figure may follow 500 ms after it.
    const double a = attaque(son, frequence, t - 0.05, t + 0.4);
    if (niveau(son, frequence, a + 0.02) < silence) {
      std::printf("reference %zu: not heard\n", refs.size() + 1);
      continue;
    }
    refs.push_back({t, (a - t) * 1000});
    std::printf("reference %zu: heard %+6.1f ms from its instant at the sink\n", refs.size(), refs.back().decalage);
  }
  std::sort(marques.begin(), marques.end(), [](const Marque& a, const Marque& b) { return a.t < b.t; });
  // What the recorder loses moves every reference before the loss later by
  // as much: a step down in their offsets over time. A reference heard late
  // against both of its neighbours (the last one: against the one before)
  // was itself played late (its client kept from running between its
  // reading and its write): left out.
  std::vector<Reference> fiables;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (i > 0 && refs[i].decalage - refs[i - 1].decalage > pointe &&
        (i + 1 == refs.size() || refs[i].decalage - refs[i + 1].decalage > pointe)) {
      std::printf("reference %zu: %+.1f ms, late against its neighbours: left out\n", i + 1, refs[i].decalage);
      continue;
    }
    fiables.push_back(refs[i]);
  }
  refs = std::move(fiables);
  if (!refs.empty()) {
    double bas = refs[0].decalage, haut = bas;
    for (const auto& r : refs) bas = std::min(bas, r.decalage), haut = std::max(haut, r.decalage);
    std::printf("calibration: the recording places a sound %+.1f to %+.1f ms from its instant (%zu reference clicks)\n",
                bas, haut, refs.size());
  }
  // A delay after a click, calibrated when a reference click is near.
  const auto retardCalibre = [&](double clic, double entendu) {
    double decalage = 0, doute = 0;
    calibration(refs, clic, decalage, doute);
    return (entendu - clic) * 1000 - decalage;
  };
  int lancements = 0, bonsA = 0, bonsFigure = 0, bonsEcarts = 0, reponses = 0, bonnesReponses = 0;
  Etendue retardsA, retardsBruts, figures, ecarts, retardsReponse;
  for (std::size_t m = 0; m < marques.size(); ++m) {
    const Marque& q = marques[m];
    if (q.genre == 'c') {
      // Silence from the server's restart to the next question.
      double suite = static_cast<double>(son.size()) / frequence;
      for (std::size_t k = m + 1; k < marques.size(); ++k)
        if (marques[k].genre == 'q') {
          suite = marques[k].t;
          break;
        }
      if (!tient(son, frequence, q.t, 0.1))
        std::printf("server let go at %.3f s: outside the recording\n", q.t);
      else
        std::printf("server let go: %.0f ms of sound in the %.0f ms before the next question\n",
                    sonore(son, frequence, q.t, suite - 0.02), (suite - q.t) * 1000);
      continue;
    }
    if (q.genre == 'a') {
      ++reponses;
      if (!tient(son, frequence, q.t, 1.3)) {
        std::printf("answer at %.3f s: outside the recording\n", q.t);
        continue;
      }
      const double a = premiereAttaqueApres(son, frequence, q.t);
      if (niveau(son, frequence, a + 0.02) < silence) {
        std::printf("answer at %.3f s: no sound after the click\n", q.t);
        continue;
      }
      const double retard = retardCalibre(q.t, a);
      std::printf("          answer figure %6.1f ms after the click (%6.1f calibrated)%s\n", (a - q.t) * 1000, retard,
                  retard <= borneReponse ? "" : "   <- out of bounds");
      bonnesReponses += retard <= borneReponse ? 1 : 0;
      retardsReponse.ajoute(retard);
      continue;
    }
    if (q.genre != 'q') continue;
    ++lancements;
    if (!tient(son, frequence, q.t, 3.5)) {
      std::printf("launch %d: the click at %.3f s is outside the recording\n", lancements, q.t);
      continue;
    }
    const double a = attaqueApres(son, frequence, q.t);
    if (niveau(son, frequence, a + 0.02) < silence) {
      std::printf("launch %d: no sound after the click\n", lancements);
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
    const double brut = (a - q.t) * 1000, figure = (notes[0] - a) * 1000;
    double decalage = 0, doute = 0;
    const bool calibre = calibration(refs, q.t, decalage, doute);
    const double retardA = brut - decalage;
    std::printf("launch %2d: A %6.1f ms after the click", lancements, brut);
    if (calibre) std::printf(" (%6.1f calibrated, offset %+5.1f +- %.1f)", retardA, decalage, doute);
    std::printf("; figure %7.1f ms after the A (%+6.1f); gaps", figure, figure - 1300);
    retardsA.ajoute(retardA);
    retardsBruts.ajoute(brut);
    figures.ajoute(figure - 1300);
    bool ecartsBons = true;
    for (int n = 1; n < 4; ++n) {
      const double ecart = (notes[n] - notes[n - 1]) * 1000;
      std::printf(" %6.1f", ecart);
      ecartsBons = ecartsBons && std::fabs(ecart - 500) <= toleranceEcart;
      ecarts.ajoute(ecart - 500);
    }
    const bool bonA = retardA <= borne, bonneFigure = std::fabs(figure - 1300) <= toleranceFigure;
    std::printf("%s\n", bonA && bonneFigure && ecartsBons ? "" : "   <- out of bounds");
    bonsA += bonA ? 1 : 0;
    bonsFigure += bonneFigure ? 1 : 0;
    bonsEcarts += ecartsBons ? 1 : 0;
  }
  std::printf("A within %.0f ms: %d of %d; figure at 1300 +- %.0f ms: %d of %d; gaps at 500 +- %.0f ms: %d of %d",
              borne, bonsA, lancements, toleranceFigure, bonsFigure, lancements, toleranceEcart, bonsEcarts,
              lancements);
  if (reponses > 0) std::printf("; answer figure within %.0f ms: %d of %d", borneReponse, bonnesReponses, reponses);
  std::printf("\nranges: A%s ms after the click%s (raw%s); figure%s ms off 1300; gaps%s ms off 500; answer figure%s ms\n",
              retardsA.texte().c_str(), refs.empty() ? "" : " (calibrated)", retardsBruts.texte().c_str(), figures.texte().c_str(),
              ecarts.texte().c_str(), retardsReponse.texte().c_str());
  return 0;
}
