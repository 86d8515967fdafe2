// One event's write to the answers journal on the writer thread (a
// transaction of its own, synchronous=FULL: the journal file and the
// database flushed to disk), with the disk quiet and then kept busy by a
// loop of `dd conv=fsync`; and what the window's thread pays to hand an
// event over. Prints median and worst of each.
//
//   bench_journal [events] [folder]    (folder: on the disk to measure, /var/tmp by default)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CarnetReponses.h"
#include "EcrivainJournal.h"
#include "SystemeReel.h"

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

namespace {
struct Figures {
  double medianeMs = 0, pireMs = 0;
};

Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// events written one at a time (each waited for): the thread's time for each, and the hand-over's.
std::pair<Figures, Figures> mesure(const fs::path& dossier, int evenements) {
  fs::remove_all(dossier / "Solfegarium");
  SystemeReel reel;
  std::vector<double> remises;
  CarnetReponses carnet([&] { return std::optional(dossier / "Solfegarium" / "Réponses.sqlite"); });
  EtatSerie e;
  e.exercice = e.niveau = 1;
  e.ton = 5;
  e.enattente = true;
  e.debutMonotone = reel.monotone();
  for (int i = 0; i < evenements; ++i) {
    e.questions = 1 + i / 3;
    const auto avant = Horloge::now();
    carnet.note(e, reel, i % 3 == 0 ? GenreEvenement::question : GenreEvenement::fausse, 17);
    remises.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - avant).count());
    carnet.ecrivain()->attendVide();
  }
  std::vector<double> ecritures;
  const auto durees = carnet.ecrivain()->durees();
  for (std::size_t i = 1; i < durees.size(); ++i)  // the first one opens and creates the journal
    ecritures.push_back(static_cast<double>(durees[i]) / 1e6);
  std::printf("  1er événement : remise %.3f ms (le fil d'écriture démarre), ouverture et création du journal %.2f ms\n",
              remises[0], static_cast<double>(durees[0]) / 1e6);
  remises.erase(remises.begin());
  return {figures(ecritures), figures(remises)};
}

void affiche(const char* cas, const std::pair<Figures, Figures>& f) {
  std::printf("%s : écriture sur le fil d'écriture  médiane %.2f ms, pire %.2f ms\n", cas, f.first.medianeMs,
              f.first.pireMs);
  std::printf("%s : remise par le fil de la fenêtre (événements suivants)  médiane %.4f ms, pire %.4f ms\n", cas, f.second.medianeMs,
              f.second.pireMs);
}
}  // namespace

int main(int argc, char** argv) {
  const int evenements = argc > 1 ? std::atoi(argv[1]) : 300;
  std::string modele = std::string(argc > 2 ? argv[2] : "/var/tmp") + "/bench-journal-XXXXXX";
  if (mkdtemp(modele.data()) == nullptr) return 1;
  const fs::path dossier = modele;
  std::printf("%d événements, un à la fois, dans %s\n", evenements, dossier.c_str());
  affiche("disque calme", mesure(dossier, evenements));

  // The disk kept busy: 64 MB written and flushed again and again beside the journal.
  const pid_t charge = fork();
  if (charge == 0) {
    setpgid(0, 0);
    const std::string commande = "while :; do dd if=/dev/zero of='" + (dossier / "charge").string() +
                                 "' bs=1M count=64 conv=fsync status=none; done";
    execl("/bin/sh", "sh", "-c", commande.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(charge, charge);
  usleep(500'000);  // the first dd under way
  affiche("disque occupé (dd conv=fsync en boucle)", mesure(dossier, evenements));
  kill(-charge, SIGKILL);
  waitpid(charge, nullptr, 0);
  fs::remove_all(dossier);
  return 0;
}
