#pragma once
// A private PulseAudio server on a null sink for the real-sound tests,
// started and stopped by its process id, and the recording of its monitor.
// Every wait is bounded.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

inline pid_t lanceProgramme(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t p = -1;
  if (posix_spawnp(&p, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return p;
}

inline void arreteProgramme(pid_t p) {
  if (p <= 0) return;
  kill(p, SIGTERM);
  for (int k = 0; k < 100; ++k) {  // at most 2 s, then for good
    if (waitpid(p, nullptr, WNOHANG) == p) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(p, SIGKILL);
  waitpid(p, nullptr, 0);
}

inline bool programmeInstalle(const char* nom) {
  const std::string cmd = std::string("command -v ") + nom + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class ServeurPulse {
 public:
  static constexpr int frequence = 44100;

  // Makes the folder and points this process's PulseAudio clients at it.
  bool prepare() {
    char modele[] = "/tmp/tonalites-pulse-XXXXXX";
    if (mkdtemp(modele) == nullptr) return false;
    dossier = modele;
    setenv("XDG_RUNTIME_DIR", dossier.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (dossier + "/pulse").c_str(), 1);
    // This server and no other (a desktop's own would play the test aloud).
    setenv("PULSE_SERVER", ("unix:" + dossier + "/pulse/native").c_str(), 1);
    return true;
  }
  // Starts the server; false when its socket is not there within 5 s.
  bool demarre() {
    const std::string prise = dossier + "/pulse/native";
    unlink(prise.c_str());
    pid = lanceProgramme({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                          "--high-priority=yes", "--realtime=yes", "--use-pid-file=no",
                          "--load=module-null-sink sink_name=essai norewinds=1 rate=44100 channels=2",
                          "--load=module-native-protocol-unix", "--load=module-suspend-on-idle"});
    if (pid <= 0) return false;
    struct stat st {};
    for (int k = 0; k < 250; ++k) {
      if (stat(prise.c_str(), &st) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The server frozen (SIGSTOP) and thawed (SIGCONT), as a starved machine does.
  void gele() { kill(pid, SIGSTOP); }
  void degele() { kill(pid, SIGCONT); }
  // `pactl` about this server: its output, "" when it fails.
  std::string pactl(const std::string& args) const {
    std::string sortie;
    if (FILE* f = popen(("pactl " + args + " 2>/dev/null").c_str(), "r")) {
      char b[256];
      while (std::fgets(b, sizeof b, f) != nullptr) sortie += b;
      pclose(f);
    }
    return sortie;
  }
  void arrete() {
    arreteProgramme(pid);
    pid = -1;
  }
  void nettoie() {
    arreteProgramme(enregistreur);
    arrete();
    if (!dossier.empty()) std::system(("rm -rf '" + dossier + "'").c_str());
  }
  // Records the sink's monitor (mono float) while joue() runs.
  template <class F>
  std::vector<float> enregistre(F joue) {
    const std::string fichier = dossier + "/son.raw";
    unlink(fichier.c_str());
    enregistreur = lanceProgramme({"parec", "--raw", "--format=float32le", "--rate=44100", "--channels=1",
                                   "--latency-msec=200", "-d", "essai.monitor", fichier});
    if (enregistreur <= 0) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    joue();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    arreteProgramme(enregistreur);
    enregistreur = -1;
    std::ifstream f(fichier, std::ios::binary);
    std::vector<float> s;
    float x;
    while (f.read(reinterpret_cast<char*>(&x), sizeof x)) s.push_back(x);
    return s;
  }

  std::string dossier;
  pid_t pid = -1, enregistreur = -1;
};
