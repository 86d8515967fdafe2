// Four copies of the program appending to one results file at once, with
// both cores kept busy (two busy loops) and the disk kept busy (a writer that
// flushes to disk in a loop). Every copy is a process of its own, as copies
// of the program are. Prints how long the longest append took (the wait for
// the folder's lock included), how many appends failed and how many lines the
// file holds at the end.
//
// Usage: bench_quatre_ecrivains [appends per writer = 500] [writers = 4] [--sans-charge]
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Sauveresul.h"
#include "SystemeReel.h"

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

namespace {

// A child process that runs `corps`, killed with its parent and at the end of the run.
template <class F>
pid_t enfant(F corps) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::alarm(900);  // never outlives a stuck run by much
    corps();
    ::_exit(0);
  }
  return pid;
}

void bouclePleine() {
  volatile unsigned long x = 0;
  for (;;) x = x + 1;
}

// Writes 1 MiB blocks to a file of at most 64 MiB, each flushed to disk.
void ecrivainDisque(const fs::path& fichier) {
  const int fd = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) ::_exit(1);
  std::vector<char> bloc(1 << 20, 'x');
  for (int n = 0;; ++n) {
    if (n % 64 == 0) ::lseek(fd, 0, SEEK_SET);
    if (::write(fd, bloc.data(), bloc.size()) < 0) ::_exit(1);
    ::fdatasync(fd);
  }
}

EtatSerie serie(int questions) {
  EtatSerie e;
  e.exercice = 1;
  e.niveau = 1;
  e.questions = questions;
  e.justes = 1;
  e.reflexion = 3;
  e.moyenne = 20.0;
  return e;
}

struct Mesure {
  std::int64_t dureeNs;
  std::int32_t echec;  // 1 when the append failed
  std::int32_t rien;
};

}  // namespace

int main(int argc, char** argv) {
  int parEcrivain = 500, ecrivains = 4;
  bool charge = true;
  std::vector<std::string> nombres;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sans-charge") == 0)
      charge = false;
    else
      nombres.emplace_back(argv[i]);
  }
  if (!nombres.empty()) parEcrivain = std::max(1, std::atoi(nombres[0].c_str()));
  if (nombres.size() > 1) ecrivains = std::clamp(std::atoi(nombres[1].c_str()), 1, 9);

  char modele[] = "/var/tmp/bench-ecrivains-XXXXXX";
  if (::mkdtemp(modele) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path racine = modele;
  const fs::path dossier = racine / "Solfegarium";

  std::vector<pid_t> chargeurs;
  if (charge) {
    chargeurs.push_back(enfant(bouclePleine));
    chargeurs.push_back(enfant(bouclePleine));
    chargeurs.push_back(enfant([&] { ecrivainDisque(racine / "disque.bin"); }));
  }

  int tube[2];
  if (::pipe(tube) != 0) return 1;
  const auto debut = Horloge::now();
  std::vector<pid_t> copies;
  for (int c = 1; c <= ecrivains; ++c) {
    copies.push_back(enfant([&, c] {
      ::close(tube[0]);
      SystemeReel reel;
      for (int k = 0; k < parEcrivain; ++k) {
        const auto t0 = Horloge::now();
        const auto r = Sauveresul(serie(c * 100000 + k), reel, dossier);
        const Mesure m{std::chrono::duration_cast<std::chrono::nanoseconds>(Horloge::now() - t0).count(),
                       r ? 1 : 0, 0};
        if (::write(tube[1], &m, sizeof m) != sizeof m) ::_exit(2);
      }
    }));
  }
  ::close(tube[1]);
  std::vector<Mesure> mesures;
  for (Mesure m; ::read(tube[0], &m, sizeof m) == sizeof m;) mesures.push_back(m);
  ::close(tube[0]);
  for (pid_t p : copies) ::waitpid(p, nullptr, 0);
  const double totalS = std::chrono::duration<double>(Horloge::now() - debut).count();
  for (pid_t p : chargeurs) {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
  }

  // Lines of the file: every one whole (ends with the grade) and each series once.
  std::ifstream f(dossier / "Résultats.txt", std::ios::binary);
  std::stringstream contenu;
  contenu << f.rdbuf();
  const std::string octets = contenu.str();
  std::size_t lignes = 0, entieres = 0;
  std::set<long> series;
  for (std::size_t pos = octets.find("\r\n"); pos != std::string::npos && pos + 2 < octets.size();) {
    const std::size_t fin = octets.find("\r\n", pos + 2);
    if (fin == std::string::npos) break;
    const std::string ligne = octets.substr(pos + 2, fin - pos - 2);
    ++lignes;
    if (ligne.ends_with(", Note: 20")) ++entieres;
    if (const auto q = ligne.find("Questions: "); q != std::string::npos) series.insert(std::atol(ligne.c_str() + q + 11));
    pos = fin;
  }

  std::vector<double> ms;
  std::size_t echecs = 0;
  for (const Mesure& m : mesures) {
    ms.push_back(static_cast<double>(m.dureeNs) / 1e6);
    echecs += static_cast<std::size_t>(m.echec);
  }
  std::sort(ms.begin(), ms.end());
  const auto rang = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
  std::printf("%d writers x %d appends, %s\n", ecrivains, parEcrivain,
              charge ? "two busy loops and a disk writer running" : "no load");
  std::printf("appends measured:            %zu\n", ms.size());
  std::printf("append time (lock wait incl.): median %.1f ms, p99 %.1f ms, longest %.1f ms\n", rang(0.5),
              rang(0.99), ms.empty() ? 0.0 : ms.back());
  std::printf("appends that failed:         %zu\n", echecs);
  std::printf("lines written:               %zu of %d (%zu whole, %zu distinct series)\n", lignes,
              ecrivains * parEcrivain, entieres, series.size());
  std::printf("whole run:                   %.1f s\n", totalS);
  fs::remove_all(racine);
  return 0;
}
