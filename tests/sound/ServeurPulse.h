#pragma once
// A private sound server on a null sink for the real-sound tests, started and
// stopped by its process ids, and the recording of its sink's monitor. Every
// wait is bounded.
//
// The server is PulseAudio, or PipeWire's PulseAudio server when
// TONALITES_SERVEUR=pipewire (or when the constructor is told so): the graph
// (pipewire), its session manager (wireplumber, which links the streams to
// the sink) and the protocol's server (pipewire-pulse), on a private session
// bus, configured from pipewire-essai.conf beside this file (a 44.1 kHz null
// sink, the quantum pinned). The programs' clients reach either through the
// same socket. Both give their threads real-time priority when the machine
// allows it, as a desktop's RTKit does; demarre() says which.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EnPlace.h"

extern char** environ;

// Starts a program found on PATH; its stdout and stderr go to `journal` when
// one is named. -1 when it cannot start.
inline pid_t lanceProgramme(const std::vector<std::string>& args, const std::string& journal = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!journal.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t p = -1;
  const int e = posix_spawnp(&p, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return e == 0 ? p : -1;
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

// What a shell command prints on stdout; "" when it fails.
inline std::string sortieDe(const std::string& commande) {
  std::string sortie;
  if (FILE* f = popen((commande + " 2>/dev/null").c_str(), "r")) {
    char b[256];
    while (std::fgets(b, sizeof b, f) != nullptr) sortie += b;
    pclose(f);
  }
  return sortie;
}

// One look at a recording's file: when, and how many seconds of sound it held.
struct Releve {
  std::chrono::steady_clock::time_point quand;
  double recu;
};

// How much sound (s) a recording lacks between the 300 ms before `debut`
// (the looks with sound then) and its end (the looks from `fin` on): how far
// what the recorder has delivered falls behind the wall clock, at its least in
// each span (just after a block arrives), grew by what never arrived. Blocks
// that arrive late do not count, sound the server never played (its graph
// stopped) does; what went missing before `debut` does not. 0 when a span has
// no look.
inline double sonPerdu(const std::vector<Releve>& releves, std::chrono::steady_clock::time_point debut,
                       std::chrono::steady_clock::time_point fin) {
  if (releves.empty()) return 0;
  const auto origine = releves.front().quand;
  double avant = 1e9, apres = 1e9;
  for (const auto& r : releves) {
    const double retard = std::chrono::duration<double>(r.quand - origine).count() - r.recu;
    if (r.recu > 0 && r.quand < debut && r.quand >= debut - std::chrono::milliseconds(300)) avant = std::min(avant, retard);
    if (r.quand >= fin) apres = std::min(apres, retard);
  }
  return avant < 1e9 && apres < 1e9 ? std::max(0.0, apres - avant) : 0.0;
}

enum class GenreServeur { pulseaudio, pipewire };

// TONALITES_SERVEUR: "pipewire", or "pulseaudio" (the default, also when unset).
inline GenreServeur genreDemande() {
  const char* v = std::getenv("TONALITES_SERVEUR");
  const std::string nom = v != nullptr ? v : "";
  if (nom.empty() || nom == "pulseaudio") return GenreServeur::pulseaudio;
  if (nom == "pipewire") return GenreServeur::pipewire;
  throw std::invalid_argument("TONALITES_SERVEUR: pulseaudio or pipewire, not " + nom);
}

class ServeurPulse {
 public:
  static constexpr int frequence = 44100;
  // The graph's period on PipeWire, in frames (23 ms at 44.1 kHz).
  static constexpr int quantum = 1024;

  explicit ServeurPulse(GenreServeur g = genreDemande()) : genre(g) {}
  ~ServeurPulse() { nettoie(); }
  ServeurPulse(const ServeurPulse&) = delete;
  ServeurPulse& operator=(const ServeurPulse&) = delete;

  // The programs the server needs, so that a test can skip without them.
  std::vector<const char*> programmes() const {
    if (genre == GenreServeur::pipewire)
      return {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "pactl", "parec"};
    return {"pulseaudio", "pactl", "parec"};
  }

  // Makes the folder and points this process's PulseAudio clients at it (and
  // on PipeWire, starts the session bus and writes the configuration), until
  // nettoie().
  bool prepare() {
    char modele[] = "/tmp/tonalites-pulse-XXXXXX";
    if (mkdtemp(modele) == nullptr) return false;
    dossier = modele;
    variable("XDG_RUNTIME_DIR", dossier);
    variable("PULSE_RUNTIME_PATH", dossier + "/pulse");
    // This server and no other (a desktop's own would play the test aloud).
    variable("PULSE_SERVER", "unix:" + dossier + "/pulse/native");
    return genre == GenreServeur::pulseaudio || preparePipewire();
  }
  // Starts the server; false when it does not serve within 5 s (its log is
  // then printed).
  bool demarre() {
    const std::string prise = dossier + "/pulse/native";
    unlink(prise.c_str());
    pids.clear();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto attend = [&](auto pret) {
      while (!pret()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return true;
    };
    // Only started processes are kept: a pid of -1 would signal every process.
    auto lance = [&](const std::vector<std::string>& args) {
      const pid_t p = lanceProgramme(args, journal());
      if (p > 0) pids.push_back(p);
      return p > 0;
    };
    struct stat st {};
    bool pret;
    if (genre == GenreServeur::pulseaudio) {
      pret = lance({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--high-priority=yes",
                    "--realtime=yes", "--use-pid-file=no",
                    "--load=module-null-sink sink_name=" + puits + " norewinds=1 rate=44100 channels=2",
                    "--load=module-native-protocol-unix", "--load=module-suspend-on-idle"}) &&
             attend([&] { return stat(prise.c_str(), &st) == 0; });
    } else {
      // The graph first: its clients give up when its socket is not there yet.
      const std::string graphe = dossier + "/pipewire-0";
      pret = lance({"pipewire"}) && attend([&] { return stat(graphe.c_str(), &st) == 0; }) && lance({"wireplumber"}) &&
             lance({"pipewire-pulse"}) &&
             // PipeWire names its default sink once the session manager has
             // linked the graph: streams opened before then would wait for it.
             attend([&] { return stat(prise.c_str(), &st) == 0 && pactl("get-default-sink") == puits + "\n"; });
    }
    pid = pids.empty() ? -1 : pids.back();
    if (!pret) {
      std::printf("the sound server did not serve within 5 s; its log:\n%s\n", sortieDe("tail -n 20 " + journal()).c_str());
      return false;
    }
    std::printf("sound server: %s, %s\n", genre == GenreServeur::pipewire ? "PipeWire's PulseAudio server" : "PulseAudio",
                tempsReel().c_str());
    return true;
  }
  // The server frozen (SIGSTOP) and thawed (SIGCONT), as a starved machine
  // does: on PipeWire, the graph and both of its clients.
  void gele() {
    for (const pid_t p : pids) kill(p, SIGSTOP);  // (only started processes: never -1)
  }
  void degele() {
    for (const pid_t p : pids) kill(p, SIGCONT);
  }
  // `pactl` about this server: its output, "" when it fails or takes 5 s.
  std::string pactl(const std::string& args) const { return sortieDe("timeout 5 pactl " + args); }
  void arrete() {
    for (auto p = pids.rbegin(); p != pids.rend(); ++p) arreteProgramme(*p);
    pids.clear();
    pid = -1;
  }
  void nettoie() {
    arreteProgramme(enregistreur);
    enregistreur = -1;
    arrete();
    if (bus > 0) {
      // Not our child (dbus-daemon forked away): it removes its socket as it
      // ends, so the folder is removed once it is gone, at most 2 s later.
      kill(bus, SIGTERM);
      for (int k = 0; k < 100 && kill(bus, 0) == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    bus = -1;
    environnement.clear();
    std::error_code e;  // whatever a late process still removes, the rest goes
    if (!dossier.empty()) std::filesystem::remove_all(dossier, e);
    dossier.clear();
  }
  // Records the sink's monitor (mono float) while joue() runs. The recording
  // starts once the recorder delivers, and stops once it holds the time joue()
  // took and 300 ms more: a server that stalled its graph plays the figure late,
  // and it is recorded whole all the same. Each wait is bounded (3 s). While it
  // records, the file's length is looked at every 2 ms: `perdu` then says how
  // much sound the recording lacks from joue()'s start, or from where joue()
  // called placeDesMaintenant(), to its end (sonPerdu).
  template <class F>
  std::vector<float> enregistre(F joue) {
    const std::string fichier = dossier + "/son.raw";
    unlink(fichier.c_str());
    // PipeWire's monitor sends a long latency's data in large, late chunks.
    const char* latence = genre == GenreServeur::pipewire ? "--latency-msec=10" : "--latency-msec=200";
    enregistreur = lanceProgramme({"parec", "--raw", "--format=float32le", "--rate=44100", "--channels=1", latence, "-d",
                                   puits + ".monitor", fichier});
    perdu = 0;
    if (enregistreur <= 0) return {};
    const auto debut = std::chrono::steady_clock::now();
    const auto recu = [&fichier] {  // seconds of sound in the file so far
      std::error_code e;
      const auto octets = std::filesystem::file_size(fichier, e);
      return e ? 0.0 : static_cast<double>(octets) / sizeof(float) / frequence;
    };
    std::vector<Releve> releves;
    std::atomic<bool> assez{false};
    std::thread regard([&] {
      while (!assez.load()) {
        releves.push_back({std::chrono::steady_clock::now(), recu()});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const auto attendsQue = [](auto condition) {
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!condition() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    attendsQue([&] { return recu() > 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double avant = recu();
    const auto debutJeu = std::chrono::steady_clock::now();
    debutPlace = debutJeu;
    joue();
    const auto finJeu = std::chrono::steady_clock::now();
    const double jeu = std::chrono::duration<double>(finJeu - debutJeu).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    attendsQue([&] { return recu() - avant >= jeu + 0.3; });
    assez = true;
    regard.join();
    arreteProgramme(enregistreur);
    enregistreur = -1;
    const auto duree = std::chrono::steady_clock::now() - debut;
    std::ifstream f(fichier, std::ios::binary);
    std::vector<float> s;
    float x;
    while (f.read(reinterpret_cast<char*>(&x), sizeof x)) s.push_back(x);
    perdu = sonPerdu(releves, debutPlace, finJeu);
    // The recording's length against the wall time holds the recorder's
    // start-up too; `perdu` only what went missing once it delivered.
    std::printf("recording: %lld ms for %lld ms of wall time; %.1f ms lost from the sounds placed on\n",
                static_cast<long long>(s.size()) * 1000 / frequence,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duree).count()),
                perdu * 1000);
    return s;
  }

  // Called by joue(): the sounds placed against each other start now; what
  // the recording lost before (a pause while nothing plays) does not count.
  void placeDesMaintenant() { debutPlace = std::chrono::steady_clock::now(); }

  // The most sound (s) a take may lack and still place every sound of it
  // against the others: a quarter of PipeWire's period, which its recorder
  // loses whole, and above the looks' own scatter (under 2 ms on a quiet
  // machine).
  static constexpr double perteTolere = 0.25 * quantum / frequence;

  // How many of the server's threads run at real-time priority, in words.
  std::string tempsReel() const {
    int n = 0, tous = 0;
    for (const pid_t p : pids) {
      const std::string taches = "/proc/" + std::to_string(p) + "/task";
      if (DIR* d = opendir(taches.c_str())) {
        while (const dirent* e = readdir(d)) {
          if (e->d_name[0] == '.') continue;
          ++tous;
          const int politique = sched_getscheduler(std::atoi(e->d_name)) & ~SCHED_RESET_ON_FORK;
          n += politique == SCHED_FIFO || politique == SCHED_RR ? 1 : 0;
        }
        closedir(d);
      }
    }
    return n > 0 ? std::to_string(n) + " of its " + std::to_string(tous) + " threads at real-time priority"
                 : "no thread at real-time priority (refused here)";
  }

  const GenreServeur genre;
  const std::string puits = "essai";
  std::string dossier;
  pid_t pid = -1, enregistreur = -1;  // pid: the server the clients talk to
  double perdu = 0;                   // s, what the last recording lacks (sonPerdu)
  std::vector<pid_t> pids;            // every process of the server, in start order

 private:
  std::string journal() const { return dossier + "/serveur.log"; }
  void variable(const char* nom, const std::string& valeur) {
    environnement.push_back(std::make_unique<VariableEnPlace>(nom, valeur));
  }
  // The session bus and the configuration: the sink's name and the quantum
  // put into the shared file.
  bool preparePipewire() {
    variable("XDG_CONFIG_HOME", dossier + "/config");
    variable("XDG_STATE_HOME", dossier + "/etat");
#ifdef TONALITES_ESSAIS_SON
    const auto conf = std::filesystem::path(TONALITES_ESSAIS_SON) / "pipewire-essai.conf";
#else
    const auto conf = std::filesystem::path(__FILE__).parent_path() / "pipewire-essai.conf";
#endif
    std::ifstream modele(conf);
    if (!modele) {
      std::printf("%s: not found\n", conf.c_str());
      return false;
    }
    std::string texte{std::istreambuf_iterator<char>(modele), {}};
    for (const auto& [cle, valeur] : {std::pair<std::string, std::string>{"@PUITS@", puits},
                                      std::pair<std::string, std::string>{"@QUANTUM@", std::to_string(quantum)}})
      for (auto k = texte.find(cle); k != std::string::npos; k = texte.find(cle, k)) texte.replace(k, cle.size(), valeur);
    const auto dossierConf = std::filesystem::path(dossier) / "config/pipewire/pipewire.conf.d";
    std::filesystem::create_directories(dossierConf);
    std::ofstream(dossierConf / "essai.conf") << texte;
    std::istringstream reponse(
        sortieDe("dbus-daemon --session --fork --address=unix:path=" + dossier + "/bus --print-address=1 --print-pid=1"));
    std::string adresse;
    reponse >> adresse >> bus;
    if (adresse.empty() || bus <= 0) return false;
    variable("DBUS_SESSION_BUS_ADDRESS", adresse);
    return true;
  }

  pid_t bus = -1;
  std::chrono::steady_clock::time_point debutPlace;
  std::vector<std::unique_ptr<VariableEnPlace>> environnement;
};
