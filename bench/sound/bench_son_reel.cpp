// Plays a question (the A, then the DO major arpeggio) and a 4 s run of
// chords through the embedded synthesiser and the machine's audio output,
// for recording and checking by ear or by analysis. Arguments: the latency
// setting in ms and ALSA's number of periods (default: the program's own choice).
#include <cstdio>
#include <cstdlib>

#include "Audition.h"
#include "Diagnostic.h"
#include "FilSortie.h"
#include "Peripheriques.h"
#include "Systeme.h"
#include "SynthFluide.h"
#include "Umidi.h"

int main(int argc, char** argv) {
  ReglagesSynth r;
  if (argc > 2) {
    r.latence = std::chrono::milliseconds(std::atoi(argv[1]));
    r.periodes = std::atoi(argv[2]);
  }
  const auto t0 = systeme().monotone();
  Diagnostic diag;
  auto synth = SynthFluide::cree(r, diag);
  if (!synth) {
    std::printf("no audio output\n");
    return 1;
  }
  const double ouverture = std::chrono::duration<double, std::milli>(systeme().monotone() - t0).count();
  SynthFluide* s = synth.get();
  std::printf("driver %s, %d x %d frames, event latency %.1f ms, opened in %.1f ms\n", s->pilote().c_str(),
              r.taillePeriode(), r.periodes, s->latenceMs(), ouverture);
  struct Un : Peripherique {
    std::unique_ptr<SynthFluide> s;
    const char* nom() const override { return "banc"; }
    bool present(const ContexteSon&) override { return true; }
    std::unique_ptr<Instrument> ouvre(const ContexteSon&) override { return std::move(s); }
  };
  auto p = std::make_unique<Un>();
  p->s = std::move(synth);
  ListePeripheriques l;
  l.push_back(std::move(p));
  remplacePeripheriques(std::move(l));
  FilSortie sortie;
  creeMidi(&sortie);
  systeme().dormir(1000);  // the audio clock settles
  EtatSerie e;
  e.ton = 1;
  e.tonique = 60;
  e.exercice = 1;
  Audition(e, [](const std::string&) {});
  systeme().dormir(500);
  for (int k = 0; k < 20; ++k) Midi->JoueAccord("6067", 200);  // a steady 200 ms grid
  systeme().dormir(500);
  std::printf("late events: %d\n", s->enRetard());
  fermeMidi();
  return 0;
}
