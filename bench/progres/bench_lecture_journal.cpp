// Reading a journal of 1,000,000 events (about ten years of daily practice)
// and counting its confusions, without any window: the whole reading as the
// companion does it; the rows alone on the calling thread and on 1, 2 and 4
// reader threads; and the counting. Each step runs in a process of its own,
// so that its peak resident memory is its own, and prints its wall time, the
// processor time of the whole process (user + system: on a busy machine, the
// wall time of a quiet one is about this divided by the cores free) and its
// peak memory.
//
//   bench_lecture_journal [journal]   (made in /var/tmp when not given, then removed)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Confusions.h"
#include "JournalLu.h"
#include "PratiqueSimulee.h"
#include "TranchesJournal.h"

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

namespace {
double ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double cpuMs() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

double picRssMo() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024;
}

// Runs f in a child and prints its figures.
void mesure(const char* nom, const std::function<std::string()>& f) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const double cpu0 = cpuMs();
    const auto t0 = Horloge::now();
    const std::string detail = f();
    std::printf("%-34s %6.0f ms, processeur %6.0f ms, pic RSS %5.1f Mo  %s\n", nom, ms(Horloge::now() - t0),
                cpuMs() - cpu0, picRssMo(), detail.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
}
}  // namespace

int main(int argc, char** argv) {
  fs::path journal;
  std::string dossier;
  if (argc > 1) {
    journal = argv[1];
  } else {
    dossier = "/var/tmp/bench-lecture-XXXXXX";
    if (mkdtemp(dossier.data()) == nullptr) return 1;
    journal = fs::path(dossier) / "Réponses.sqlite";
  }
  if (!fs::exists(journal)) {
    Pratique p = pratique(4000, 4, 25, {2016, 1, 4, 8, 0, 0, 0}, 7);
    p.evenements.resize(1'000'000);
    ecritPratique(journal, p.evenements);
  }
  std::printf("journal %s : %.1f Mo, %u processeurs\n", journal.c_str(), static_cast<double>(fs::file_size(journal)) / 1e6,
              std::thread::hardware_concurrency());
  mesure("lecture (litJournal)", [&] {
    const JournalLu j = litJournal(journal);
    return std::to_string(j.reponses.size()) + " événements" + (j.erreur ? " ; " + *j.erreur : "");
  });
  for (const unsigned fils : {0u, 1u, 2u, 4u}) {
    const std::string nom = "lignes seules, " + std::to_string(fils) + " fil(s) de lecture";
    mesure(nom.c_str(), [&] {
      std::size_t n = 0;
      lisEnTranches(journal, 0, 1'000'000, 32768, fils, nullptr, [&](TrancheJournal& t) {
        n += t.lignes.size();
        return !t.erreur;
      });
      return std::to_string(n) + " lignes";
    });
  }
  mesure("lecture puis comptes", [&] {
    const JournalLu j = litJournal(journal);
    const auto t0 = Horloge::now();
    const JournalApprenant a[] = {{"x", &j}};
    const Confusions c = calculeConfusions(a);
    return "comptes seuls " + std::to_string(static_cast<long>(ms(Horloge::now() - t0))) + " ms, " +
           std::to_string(c.table.total()) + " réponses";
  });
  if (!dossier.empty()) fs::remove_all(dossier);
  return 0;
}
