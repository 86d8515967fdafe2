// End to end through a real sound server: with PulseAudio running, the
// program's default output is the embedded synthesiser on the pulseaudio
// driver, and what reaches the server is the A in tune, then the notes of
// the arpeggio. The test starts its own server on a null sink, records the
// sink's monitor, and stops both by their process ids.
//
// The onsets are printed, not checked: on a loaded machine the recording
// client loses or the server delays whole blocks, which moves them by tens
// of ms whatever the program does. Their timing on the synthesiser's own
// clock is checked offline (test_synth_fluide).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AnalyseSon.h"
#include "Audition.h"
#include "Peripheriques.h"
#include "Systeme.h"
#include "Umidi.h"

extern char** environ;

namespace {
constexpr int frequence = 44100;

pid_t lance(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t p = -1;
  if (posix_spawnp(&p, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return p;
}

void arrete(pid_t p) {
  if (p <= 0) return;
  kill(p, SIGTERM);
  for (int k = 0; k < 100; ++k) {  // at most 2 s, then for good
    if (waitpid(p, nullptr, WNOHANG) == p) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(p, SIGKILL);
  waitpid(p, nullptr, 0);
}

bool programme(const char* nom) {
  const std::string cmd = std::string("command -v ") + nom + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class SortiePulse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!programme("pulseaudio") || !programme("parec")) GTEST_SKIP() << "pulseaudio or parec not installed";
    if (access("/usr/share/sounds/sf2/default-GM.sf2", R_OK) != 0) GTEST_SKIP() << "no soundfont";
    char modele[] = "/tmp/tonalites-pulse-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    dossier = modele;
    setenv("XDG_RUNTIME_DIR", dossier.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dossier + "/pulse").c_str(), 1);
    // This server and no other (a desktop's own would play the test aloud).
    setenv("PULSE_SERVER", ("unix:" + dossier + "/pulse/native").c_str(), 1);
    serveur = lance({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--high-priority=yes", "--realtime=yes",
                     "--load=module-null-sink sink_name=essai norewinds=1 rate=44100 channels=2",
                     "--load=module-native-protocol-unix"});
    ASSERT_GT(serveur, 0);
    struct stat st{};
    for (int k = 0; k < 250 && stat((dossier + "/pulse/native").c_str(), &st) != 0; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(stat((dossier + "/pulse/native").c_str(), &st), 0) << "the server did not start within 5 s";
    enregistrement = dossier + "/son.raw";
  }
  void TearDown() override {
    fermeMidi();
    retablitPeripheriques();
    arrete(enregistreur);
    arrete(serveur);
    if (!dossier.empty()) std::system(("rm -rf '" + dossier + "'").c_str());
  }
  // Records the server's output while Midi plays the DO major question.
  std::vector<float> joueQuestion() {
    unlink(enregistrement.c_str());
    enregistreur = lance({"parec", "--raw", "--format=float32le", "--rate=44100", "--channels=1",
                          "--latency-msec=200", "-d", "essai.monitor", enregistrement});
    if (enregistreur <= 0) return {};
    systeme().dormir(500);
    EtatSerie e;
    e.ton = 1;
    e.tonique = 60;
    e.exercice = 1;
    Audition(e, [](const std::string&) {});
    systeme().dormir(300);
    arrete(enregistreur);
    enregistreur = -1;
    std::ifstream f(enregistrement, std::ios::binary);
    std::vector<float> s;
    float x;
    while (f.read(reinterpret_cast<char*>(&x), sizeof x)) s.push_back(x);
    return s;
  }

  std::string dossier, enregistrement;
  pid_t serveur = -1, enregistreur = -1;
};
}  // namespace

namespace {
struct Ecoute {
  double la = 0;         // Hz
  double ecart[4] = {};  // s, onset of each arpeggio note from its place after the A
  int classe[4] = {-1, -1, -1, -1};
};

const int notes[] = {60, 64, 67, 72};

Ecoute ecoute(const std::vector<float>& s) {
  Ecoute r;
  std::size_t k = 0;  // the A: the first sound loud enough
  while (k < s.size() && std::abs(s[k]) < 0.02f) ++k;
  if (k == s.size()) return r;
  const double debut = static_cast<double>(k) / frequence;
  const double a = attaque(s, frequence, debut - 0.05, debut + 0.05);
  r.la = fondamentale(s, frequence, a + 0.08, 0.2);
  for (int n = 0; n < 4; ++n) {
    const double prevu = 1.3 + 0.5 * n;
    const double t = attaque(s, frequence, a + prevu - 0.1, a + prevu + 0.1) - a;
    r.ecart[n] = t - prevu;
    const double f = fondamentale(s, frequence, a + t + 0.08, 0.2);
    if (f > 0) r.classe[n] = noteDe(f) % 12;
    std::printf("note %d: %+.1f ms from its place after the A, %.1f Hz\n", notes[n], r.ecart[n] * 1000, f);
  }
  return r;
}
}  // namespace

TEST_F(SortiePulse, TheDefaultOutputSoundsTheQuestionInTune) {
  retablitPeripheriques();
  creeMidi();
  ASSERT_EQ(Midi->Etat, 0) << "the embedded synthesiser opened on the server";
  ASSERT_NE(peripheriqueChoisi(), nullptr);
  EXPECT_STREQ(peripheriqueChoisi()->nom(), "synthétiseur intégré");
  const auto s = joueQuestion();
  ASSERT_GT(s.size(), static_cast<std::size_t>(3 * frequence)) << "the recording holds the question";
  const Ecoute r = ecoute(s);
  EXPECT_NEAR(r.la, 440.0, 440.0 * 0.02);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE("note " + std::to_string(notes[n]));
    EXPECT_EQ(r.classe[n], notes[n] % 12);
  }
}
