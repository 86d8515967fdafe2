// One event's write to the answers journal on the writer thread (alone in
// its transaction, synchronous=FULL: the journal file and the
// database flushed to disk), with the disk quiet and then kept busy by a
// loop of `dd conv=fsync`; and what the window's thread pays to hand an
// event over. Prints median and worst of each; then the writer's events per
// second, one event at a time (a transaction each) and a queue of 100
// handed over at once (written in one transaction, or a few).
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

// Events per second through the writer: handed over `parFile` at a time,
// each batch written before the next (a queue of parFile events waiting).
double debit(const fs::path& dossier, int evenements, int parFile) {
  fs::remove_all(dossier / "Solfegarium");
  fs::create_directories(dossier / "Solfegarium");
  EcrivainJournal ecrivain(dossier / "Solfegarium" / "Réponses.sqlite");
  EvenementReponse e{"2026-03-14T10:00:00+01:00", 1, 1, 1, 5, GenreEvenement::fausse, 17, 1000,
                     "2026-03-14T10:00:01+01:00"};
  ecrivain.ajoute(e);  // the journal created before the clock starts
  ecrivain.attendVide();
  const auto t0 = Horloge::now();
  for (int i = 0; i < evenements; ++i) {
    e.question = 1 + i % 30000;
    ecrivain.ajoute(e);
    if ((i + 1) % parFile == 0) ecrivain.attendVide();
  }
  ecrivain.attendVide();
  return evenements / std::chrono::duration<double>(Horloge::now() - t0).count();
}

void afficheDebits(const fs::path& dossier, const char* cas) {
  std::printf("%s : débit du fil d'écriture  un à la fois %.0f événements/s, par file de 100 %.0f événements/s\n", cas,
              debit(dossier, 300, 1), debit(dossier, 20000, 100));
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
  afficheDebits(dossier, "disque calme");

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
  afficheDebits(dossier, "disque occupé (dd conv=fsync en boucle)");
  kill(-charge, SIGKILL);
  waitpid(charge, nullptr, 0);
  fs::remove_all(dossier);
  return 0;
}
