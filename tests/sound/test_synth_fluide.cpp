// The embedded synthesiser, rendering offline: what the user hears of a
// question is in tune and on time.
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "AnalyseSon.h"
#include "BancSon.h"
#include "SynthFluide.h"
#include "Tonalites.h"

namespace {
const char* const soundfont = "/usr/share/sounds/sf2/default-GM.sf2";

// The output list with one offline synthesiser, kept in reach for rendering.
class PeripheriqueHorsLigne : public Peripherique {
 public:
  explicit PeripheriqueHorsLigne(SynthFluide** synth) : synth_(synth) {}
  const char* nom() const override { return "synthétiseur hors ligne"; }
  bool present(const ContexteSon&) override { return true; }
  std::unique_ptr<Instrument> ouvre(const ContexteSon& c) override {
    ReglagesSynth r;
    r.pilotes.clear();
    auto s = SynthFluide::cree(r, c.diag);
    *synth_ = s.get();
    return s;
  }

 private:
  SynthFluide** synth_;
};

// Virtual time whose sleeps wake late by the given amounts in turn (then on
// time), as the GUI thread's do on a busy machine.
class SystemeReveilsTardifs : public SystemeVirtuel {
 public:
  void dormirJusqua(std::chrono::nanoseconds echeance) override {
    std::chrono::nanoseconds retard{0};
    if (!retards.empty()) {
      retard = retards.front();
      retards.pop_front();
    }
    SystemeVirtuel::dormirJusqua(echeance + retard);
  }
  std::deque<std::chrono::nanoseconds> retards;
};

class SynthFluideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(soundfont, R_OK) != 0) GTEST_SKIP() << "no General MIDI soundfont at " << soundfont;
    installe.emplace(sys);
    ListePeripheriques l;
    l.push_back(std::make_unique<PeripheriqueHorsLigne>(&synth));
    enPlace.emplace(std::move(l));
    creation = secondes(sys.monotone());
    creeMidi();
    ASSERT_NE(synth, nullptr);
    ASSERT_EQ(Midi->Etat, 0);
  }
  static double secondes(std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); }

  // Plays a question in virtual time, then renders it: mono samples from the synthesiser's creation.
  std::vector<float> rendQuestion(int cle, int exercice, int renversement) {
    EtatSerie e;
    e.ton = cle;
    e.tonique = toniqueDe(cle);
    e.exercice = exercice;
    e.renversement = renversement;
    debutQuestion = secondes(sys.monotone()) - creation;
    Audition(e, [](const std::string&) {});
    const double duree = secondes(sys.monotone()) - creation + latence() + 0.5;
    const int n = static_cast<int>(duree * frequence);
    std::vector<float> g(static_cast<std::size_t>(n)), d(g.size()), mono(g.size());
    synth->rend(n, g.data(), d.data());
    for (std::size_t k = 0; k < mono.size(); ++k) mono[k] = 0.5f * (g[k] + d[k]);
    return mono;
  }
  double latence() const { return synth->latenceMs() / 1000.0; }
  // The A at time 0 and the C major arpeggio from 1.3 s, in tune and each
  // within 20 ms of its place.
  void verifieLaEtArpegeDo(const std::vector<float>& son) {
    // Time 0: the A's Note On, heard one latency later on the sample clock.
    const double zero = debutQuestion + latence();
    const double a = attaque(son, frequence, zero - 0.1, zero + 0.1);
    EXPECT_NEAR(a - zero, 0.0, 0.020) << "the A";
    const double la = fondamentale(son, frequence, a + 0.08, 0.2);
    EXPECT_NEAR(la, 440.0, 440.0 * 0.02);

    const int notes[] = {60, 64, 67, 72};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("note " + std::to_string(notes[k]));
      const double prevu = 1.3 + 0.5 * k;
      const double t = attaque(son, frequence, zero + prevu - 0.1, zero + prevu + 0.1) - zero;
      EXPECT_NEAR(t, prevu, 0.020);
      const double f = fondamentale(son, frequence, zero + t + 0.08, 0.2);
      ASSERT_GT(f, 0);
      EXPECT_EQ(noteDe(f) % 12, notes[k] % 12) << f << " Hz";
      std::printf("note %d: onset %+.1f ms, %.1f Hz\n", notes[k], (t - prevu) * 1000, f);
    }
    std::printf("A: onset %+.1f ms, %.1f Hz; peak %.3f; late events %d\n", (a - zero) * 1000, la, crete(son),
                synth->enRetard());
    EXPECT_EQ(synth->enRetard(), 0);
  }

  SystemeReveilsTardifs sys;
  std::optional<SystemeInstalle> installe;      // once the soundfont is known to be there
  std::optional<PeripheriquesEnPlace> enPlace;  // the offline synthesiser; closes Midi on leaving
  SynthFluide* synth = nullptr;
  double creation = 0;
  double debutQuestion = 0;
  static constexpr int frequence = 44100;
};
}  // namespace


TEST_F(SynthFluideTest, TheAAndTheDoMajorArpeggioSoundInTuneAndOnTime) { verifieLaEtArpegeDo(rendQuestion(1, 1, 0)); }

TEST_F(SynthFluideTest, APlayerWokenLateStillSoundsOnItsGrid) {
  // The GUI thread wakes from each pause late, unevenly, as on a busy
  // machine: the A's Note Off 40 ms, the arpeggio's notes 35, 5, 45 and 25 ms.
  // Every message is placed at its deadline, not when it was sent.
  using std::chrono::milliseconds;
  sys.retards = {milliseconds(40), milliseconds(35), milliseconds(5), milliseconds(45), milliseconds(25)};
  verifieLaEtArpegeDo(rendQuestion(1, 1, 0));
}

TEST_F(SynthFluideTest, TheGainLeavesHeadroomForTheLoudestChord) {
  // Four notes at once, the highest figure of the program.
  const auto son = rendQuestion(23, 4, 2);
  const float c = crete(son);
  std::printf("peak of a four-note chord: %.3f\n", c);
  EXPECT_LT(c, 0.95f) << "no clipping";
  EXPECT_GT(c, 0.3f) << "not too quiet";
}

// When the embedded synthesiser counts as a device: its soundfont loads and
// an audio output opens (jack is never tried).
TEST(PeripheriqueSynthTest, CountsOnlyWithItsSoundfontAndAnAudioOutput) {
  if (access(soundfont, R_OK) != 0) GTEST_SKIP() << "no General MIDI soundfont at " << soundfont;
  struct Cas {
    const char* nom;
    std::string soundfont;
    std::vector<std::string> pilotes;
    bool present;
  };
  const std::vector<Cas> cas = {
      {"no soundfont", "/nonexistent/default-GM.sf2", {}, false},
      {"not a soundfont", "/etc/hostname", {}, false},
      {"jack is never tried", soundfont, {"jack"}, false},
      {"unknown driver", soundfont, {"aucun-pilote"}, false},
      {"offline, rendered by its caller", soundfont, {}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ReglagesSynth r;
    r.soundfont = c.soundfont;
    r.pilotes = c.pilotes;
    ListePeripheriques l;
    l.push_back(std::make_unique<PeripheriqueSynth>(r));
    const PeripheriquesEnPlace enPlace(std::move(l));
    EXPECT_EQ(midiOutGetNumDevs(), c.present ? 1u : 0u);
  }
}
