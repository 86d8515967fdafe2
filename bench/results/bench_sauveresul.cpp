// Time of one append to a results file that already holds many lines: the
// whole file is read, normalised, written to a temporary file, flushed to
// disk and renamed over the old one. Prints the median of 21 appends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Sauveresul.h"
#include "SerieExemple.h"
#include "SystemeVirtuel.h"

namespace fs = std::filesystem;

static void AppendOneLine(benchmark::State& etat) {
  const auto lignes = static_cast<int>(etat.range(0));
  char modele[] = "/tmp/bench-resultats-XXXXXX";
  if (mkdtemp(modele) == nullptr) {
    etat.SkipWithError("mkdtemp");
    return;
  }
  const fs::path dossier = fs::path(modele) / "Solfegarium";
  fs::create_directory(dossier);
  {
    std::ofstream f(dossier / "Résultats.txt", std::ios::binary);
    f << "R\xE9sultat des tests\r\n";
    for (int k = 0; k < lignes; ++k)
      f << "14/03/2026 10:05:09 Reconnaissance auditive de tonalit\xE9s , Accords arp\xE9g\xE9s, jusqu'\xE0 3 "
           "alt\xE9rations, Questions: 9, Justes: 8, Fausses: 3, Abandons: 1, Rapidit\xE9: 8.66 sec., Note: 13.33\r\n";
  }
  SystemeVirtuel s({2026, 3, 14, 10, 5, 9, 0});
  s.regionaux.formatDate = "%d/%m/%Y";
  const EtatSerie e = serieExemple();
  for (auto _ : etat) {
    if (Sauveresul(e, s, dossier)) etat.SkipWithError("append failed");
  }
  etat.counters["octets"] = static_cast<double>(fs::file_size(dossier / "Résultats.txt"));
  fs::remove_all(modele);
}
BENCHMARK(AppendOneLine)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
