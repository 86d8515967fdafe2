// The companion on a results file of 100,000 series written by the trainer's
// own line code: time to read and summarise it, time to fill and draw the
// window (offscreen), and the peak resident memory. Prints its figures.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QChartView>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "FenetreProgres.h"
#include "LigneResultat.h"
#include "Synthese.h"
#include "Windows1252.h"

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

namespace {

double ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of this process: what the figure would be on an idle
// machine, whatever else runs beside the benchmark.
double cpuMs() {
  timespec t{};
  // This clock adds up the threads of the process, so the figure can exceed the elapsed time when
  // work runs in parallel.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A learner practising every day for years, with all six exercises.
void ecritFichier(const fs::path& chemin, int series) {
  std::ofstream f(chemin, std::ios::binary);
  f << versWindows1252("Résultat des tests") << "\r\n";
  FormatsRegionaux fr;
  fr.formatDate = "%d/%m/%Y";
  fr.separateurDecimal = ",";
  // A fixed seed makes the same file on every run; adding, removing or reordering draws changes
  // all the series after them.
  unsigned graine = 12345;
  const auto tire = [&](unsigned n) {
    graine = graine * 1103515245u + 12345u;
    // The unsigned product wraps harmlessly; the upper bits are kept because the low ones repeat
    // quickly. n must not be 0, and the result lies in 0..n-1.
    return (graine >> 16) % n;
  };
  for (int k = 0; k < series; ++k) {
    const int minute = k * 15;  // every quarter of an hour, from 2020 on
    const int jour = minute / (24 * 60);
    // Months of 28 days make every date valid, and 12 of them give the 336-day year. The last
    // series, k = 99999, has minute 1499985 and jour 1041: 6 February 2023 at 15:45.
    HeureLocale h{2020 + jour / 336, 1 + jour / 28 % 12, 1 + jour % 28, minute / 60 % 24, minute % 60, 7, 0};
    EtatSerie e;
    e.exercice = static_cast<int>(1 + tire(6));
    e.niveau = static_cast<int>(1 + tire(2));
    e.questions = static_cast<int>(1 + tire(30));
    e.justes = static_cast<int>(tire(static_cast<unsigned>(e.questions) + 1));
    e.fausses = static_cast<int>(tire(5));
    // Skipped questions are the ones not answered right, so jugees equals questions plus fausses.
    // With 10 questions, 7 right and 3 wrong, abandons is 3, jugees 13 and the grade 140 / 13,
    // about 10.8.
    e.abandons = e.questions - e.justes;
    e.reflexion = e.questions * (1 + tire(900) / 100.0);
    const int jugees = e.justes + e.fausses + e.abandons;
    // About one series in twenty carries no grade, so the reader and the chart meet that case too.
    e.moyenne = tire(20) == 0 || jugees == 0 ? EtatSerie::pasDeNote : 20.0 * e.justes / jugees;
    f << versWindows1252(ligneResultat(e, h, fr)) << "\r\n";
  }
}

long picRssKo() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // Linux gives this in kilobytes, as a high-water mark that never goes down.
  return r.ru_maxrss;
}

// Sorts its own copy, leaving the caller's order alone. The list must not be empty; an even count
// would give the upper of the two middle values.
double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication is made, which reads it; a platform already chosen is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  constexpr int series = 100000;
  char modele[] = "/tmp/bench-progres-XXXXXX";
  // Replaces the X's in place, so modele then holds the directory's real path.
  if (mkdtemp(modele) == nullptr) return 1;
  const fs::path fichier = fs::path(modele) / "Résultats.txt";
  ecritFichier(fichier, series);
  std::printf("file: %d series, %.1f MB\n", series, static_cast<double>(fs::file_size(fichier)) / 1e6);

  OptionsLecture options;
  options.anneeCourante = 2026;
  std::vector<double> lecture, lectureCpu;
  std::size_t lues = 0;
  for (int essai = 0; essai < 7; ++essai) {
    const auto t0 = Horloge::now();
    const double c0 = cpuMs();
    const FichierLu lu = litFichier(fichier, options);
    const SeriesApprenant a[] = {{"x", lu.series}};
    const auto g = synthese(a);
    lecture.push_back(ms(Horloge::now() - t0));
    lectureCpu.push_back(cpuMs() - c0);
    // The zero term uses the summary without changing the count.
    lues = lu.series.size() + g.size() * 0;
  }
  std::printf("read and summarise: median %.1f ms, best %.1f ms of 7, processor time median %.1f ms (%zu series read; goal <= 150 ms)\n",
              mediane(lecture), *std::min_element(lecture.begin(), lecture.end()), mediane(lectureCpu), lues);

  QApplication app(argc, argv);
  std::vector<double> fenetre, fenetreCpu;
  std::size_t points = 0;
  for (int essai = 0; essai < 5; ++essai) {
    // A new window each time starts empty; it is built and shown before the clock starts, so only
    // filling and drawing are timed.
    FenetreProgres f(options);
    f.resize(1000, 760);
    f.show();
    QApplication::processEvents();
    const auto t0 = Horloge::now();
    const double c0 = cpuMs();
    f.ouvre({fichier});
    QApplication::processEvents();
    const QImage image = f.grab().toImage();  // the whole window drawn once, chart included
    fenetre.push_back(ms(Horloge::now() - t0));
    fenetreCpu.push_back(cpuMs() - c0);
    points = f.pointsNotes();
    // Checked after the times are taken; a mismatch prints a warning but leaves the exit status at
    // 0.
    if (image.isNull() || f.tableSeries()->model()->rowCount() != series) std::puts("window not filled!");
  }
  std::printf("window filled and drawn: median %.1f ms, best %.1f ms of 5, processor time median %.1f ms (%zu grade points drawn; goal <= 400 ms)\n",
              mediane(fenetre), *std::min_element(fenetre.begin(), fenetre.end()), mediane(fenetreCpu), points);
  // Covers the whole run, the writing of the file included.
  std::printf("peak RSS: %.1f MB (goal <= 120 MB)\n", static_cast<double>(picRssKo()) / 1024);
  fs::remove_all(modele);
  return 0;
}
