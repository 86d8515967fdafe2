// The sound libraries loaded by name (FluidSynth, libpulse): the real one
// gives every function of its table, and they work; a library that is
// missing, or that lacks one of the functions, gives none and says why,
// naming it; a test's replacement holds only while it lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FonctionsFluide.h"
#include "FonctionsPulse.h"

namespace {
// Every field of a table, null or not.
std::vector<bool> presents(const FonctionsFluide& f) {
  std::vector<bool> v;
#define TONALITES_PRESENT(fn) v.push_back(f.fn != nullptr);
  TONALITES_FONCTIONS_FLUIDE(TONALITES_PRESENT)
  return v;
}
std::vector<bool> presents(const FonctionsPulse& f) {
  std::vector<bool> v;
  TONALITES_FONCTIONS_PULSE(TONALITES_PRESENT)
#undef TONALITES_PRESENT
  return v;
}
bool tous(const std::vector<bool>& v) { return std::all_of(v.begin(), v.end(), [](bool b) { return b; }); }
bool aucun(const std::vector<bool>& v) { return std::none_of(v.begin(), v.end(), [](bool b) { return b; }); }

// One load of either table, seen the same way.
struct Vu {
  bool sert;
  std::string pourquoi;
  std::vector<bool> fonctions;
};
template <class C>
Vu vu(const C& c) {
  return {static_cast<bool>(c), c.pourquoi, presents(c.f)};
}
}  // namespace

TEST(Bibliotheques, TheRealFluidSynthGivesEveryFunctionAndASynthesiserThatRenders) {
  const ChargementFluide c = chargeFluide(bibliothequeFluide);
  ASSERT_TRUE(c) << c.pourquoi;
  EXPECT_TRUE(tous(presents(c.f)));
  // The same functions as the program's own load.
  ASSERT_TRUE(chargementFluide()) << chargementFluide().pourquoi;
  EXPECT_EQ(c.f.new_fluid_synth, fluide().new_fluid_synth);

  fluid_settings_t* reglages = c.f.new_fluid_settings();
  ASSERT_NE(reglages, nullptr);
  EXPECT_EQ(c.f.fluid_settings_setnum(reglages, "synth.gain", 0.5), FLUID_OK);
  EXPECT_EQ(c.f.fluid_settings_setint(reglages, "synth.polyphony", 64), FLUID_OK);
  fluid_synth_t* synth = c.f.new_fluid_synth(reglages);
  ASSERT_NE(synth, nullptr);
  std::vector<float> g(64, 1.0f), d(64, 1.0f);
  EXPECT_EQ(c.f.fluid_synth_write_float(synth, 64, g.data(), 0, 1, d.data(), 0, 1), FLUID_OK);
  // No soundfont, no note: silence written over the ones (FluidSynth's own
  // offset against denormals aside).
  EXPECT_TRUE(std::all_of(g.begin(), g.end(), [](float x) { return x > -1e-6f && x < 1e-6f; }));
  EXPECT_EQ(c.f.fluid_synth_get_active_voice_count(synth), 0);
  c.f.delete_fluid_synth(synth);
  c.f.delete_fluid_settings(reglages);
}

TEST(Bibliotheques, TheRealLibpulseGivesEveryFunctionAndAMainLoopThatRuns) {
  const ChargementPulse c = chargePulse(bibliothequePulse);
  ASSERT_TRUE(c) << c.pourquoi;
  EXPECT_TRUE(tous(presents(c.f)));
  ASSERT_TRUE(chargementPulse()) << chargementPulse().pourquoi;
  EXPECT_EQ(c.f.pa_context_new, pulse().pa_context_new);

  pa_threaded_mainloop* boucle = c.f.pa_threaded_mainloop_new();
  ASSERT_NE(boucle, nullptr);
  ASSERT_GE(c.f.pa_threaded_mainloop_start(boucle), 0);
  c.f.pa_threaded_mainloop_lock(boucle);
  pa_context* contexte = c.f.pa_context_new(c.f.pa_threaded_mainloop_get_api(boucle), "essai");
  ASSERT_NE(contexte, nullptr);
  EXPECT_EQ(c.f.pa_context_get_state(contexte), PA_CONTEXT_UNCONNECTED);
  c.f.pa_context_unref(contexte);
  c.f.pa_threaded_mainloop_unlock(boucle);
  c.f.pa_threaded_mainloop_stop(boucle);
  c.f.pa_threaded_mainloop_free(boucle);
  EXPECT_STREQ(c.f.pa_strerror(PA_ERR_CONNECTIONREFUSED), "Connection refused");
}

TEST(Bibliotheques, ALibraryThatCannotServeGivesNoFunctionAndSaysWhyNamingIt) {
  struct Cas {
    const char* nom;
    std::function<Vu()> charge;
    std::string attendu;  // how pourquoi starts
  };
  const Cas cas[] = {
      {"FluidSynth missing", [] { return vu(chargeFluide("libfluidsynth-absente.so.3")); },
       "impossible de charger la bibliothèque libfluidsynth-absente.so.3 (libfluidsynth-absente.so.3: "},
      {"libpulse missing", [] { return vu(chargePulse("libpulse-absente.so.0")); },
       "impossible de charger la bibliothèque libpulse-absente.so.0 (libpulse-absente.so.0: "},
      // Another library: the first function of the table is named.
      {"FluidSynth's table from libm", [] { return vu(chargeFluide("libm.so.6")); },
       "la bibliothèque libm.so.6 n'a pas la fonction new_fluid_settings"},
      // The real libpulse, but FluidSynth's table: nothing of it found.
      {"FluidSynth's table from libpulse", [] { return vu(chargeFluide(bibliothequePulse)); },
       "la bibliothèque libpulse.so.0 n'a pas la fonction new_fluid_settings"},
      {"libpulse's table from libm", [] { return vu(chargePulse("libm.so.6")); },
       "la bibliothèque libm.so.6 n'a pas la fonction pa_context_connect"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Vu v = c.charge();
    EXPECT_FALSE(v.sert);
    EXPECT_EQ(v.pourquoi.rfind(c.attendu, 0), 0u) << v.pourquoi;
    EXPECT_TRUE(aucun(v.fonctions));
  }
}

TEST(Bibliotheques, AReplacementHoldsOnlyWhileItLives) {
  const ChargementFluide fluideAbsente = chargeFluide("libfluidsynth-absente.so.3");
  const ChargementPulse pulseAbsente = chargePulse("libpulse-absente.so.0");
  const ChargementFluide& fluideProgramme = chargementFluide();
  const ChargementPulse& pulseProgramme = chargementPulse();
  {
    const RemplaceFluide f(fluideAbsente);
    const RemplacePulse p(pulseAbsente);
    EXPECT_EQ(&chargementFluide(), &fluideAbsente);
    EXPECT_EQ(&chargementPulse(), &pulseAbsente);
    EXPECT_FALSE(chargementFluide());
    EXPECT_FALSE(chargementPulse());
  }
  EXPECT_EQ(&chargementFluide(), &fluideProgramme);
  EXPECT_EQ(&chargementPulse(), &pulseProgramme);
}
