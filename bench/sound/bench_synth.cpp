// Opening the embedded synthesiser: the time to create it and load the
// soundfont, and the memory (RSS) the soundfont adds over a bare synthesiser.
// Each figure is taken in a child process of its own, so none inherits
// another's pages.
#include <fluidsynth.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Diagnostic.h"
#include "SynthFluide.h"

namespace {
long rssKo() {
  std::ifstream f("/proc/self/status");
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.rfind("VmRSS:", 0) == 0) return std::stol(ligne.substr(6));
  return -1;
}

template <class F>
void dansUnEnfant(F f) {
  std::fflush(stdout);
  const pid_t p = fork();
  if (p == 0) {
    f();
    std::fflush(stdout);
    _exit(0);
  }
  int etat = 0;
  waitpid(p, &etat, 0);
}

// A bare synthesiser with the same settings and no soundfont.
void nu() {
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  const long avant = rssKo();
  fluid_settings_t* s = new_fluid_settings();
  fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
  fluid_synth_t* synth = new_fluid_synth(s);
  std::printf("bare synthesiser: +%.1f MB RSS\n", static_cast<double>(rssKo() - avant) / 1024);
  delete_fluid_synth(synth);
  delete_fluid_settings(s);
}

void ouvre(const std::string& chemin, bool avecPilote) {
  ReglagesSynth r;
  r.soundfont = chemin;
  if (!avecPilote) r.pilotes.clear();
  const long avant = rssKo();
  const auto t0 = std::chrono::steady_clock::now();
  Diagnostic diag;
  auto synth = SynthFluide::cree(r, diag);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!synth) {
    std::printf("%-45s %s: did not open\n", chemin.c_str(), avecPilote ? "with audio output" : "offline");
    return;
  }
  std::printf("%-45s %s%s: %.1f ms, +%.1f MB RSS (synthesiser and soundfont)\n", chemin.c_str(),
              avecPilote ? "audio output " : "offline", synth->pilote().c_str(), ms,
              static_cast<double>(rssKo() - avant) / 1024);
}
}  // namespace

// Arguments: more soundfonts to measure, by path.
int main(int argc, char** argv) {
  for (int k = 0; k < 3; ++k) dansUnEnfant(nu);
  std::vector<std::string> soundfonts = {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                         "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  for (int k = 1; k < argc; ++k) soundfonts.emplace_back(argv[k]);
  for (const std::string& chemin : soundfonts) {
    const char* sf = chemin.c_str();
    if (access(sf, R_OK) != 0) {
      std::printf("%-45s not installed\n", sf);
      continue;
    }
    for (int k = 0; k < 3; ++k) dansUnEnfant([&] { ouvre(sf, false); });
    dansUnEnfant([&] { ouvre(sf, true); });
  }
  return 0;
}
