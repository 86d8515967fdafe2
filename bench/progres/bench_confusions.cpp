// The confusions on a journal of 1,000,000 events (about ten years of daily
// practice, four series a day): read and counted; the view filled and drawn
// (offscreen) with the longest time the window's thread was kept from its
// events, and brought up to date after one more answer; and the
// --csv-reponses export. Each step runs in a process of its own so that its
// peak resident memory is its own. Prints its figures: the time on the clock
// and the processor time of every thread of the step.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Confusions.h"
#include "ExportReponses.h"
#include "JournalLu.h"
#include "PratiqueSimulee.h"
#include "SchemaJournal.h"
#include "VueConfusions.h"

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

namespace {
constexpr std::size_t evenements = 1'000'000;

double ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of the whole process so far (every thread, user and
// system): on a busy machine, less sensitive to the load than the clock.
double processeurProcessusMs() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

double picRssMo() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024;
}

int genere(const fs::path& journal) {
  const auto t0 = Horloge::now();
  Pratique p = pratique(4000, 4, 25, {2016, 1, 4, 8, 0, 0, 0}, 7);
  if (p.evenements.size() < evenements) return 1;
  p.evenements.resize(evenements);
  ecritPratique(journal, p.evenements);
  std::printf("journal : %zu événements, %.1f Mo, écrit en %.1f s\n", p.evenements.size(),
              static_cast<double>(fs::file_size(journal)) / 1e6, ms(Horloge::now() - t0) / 1000);
  return 0;
}

int lecture(const fs::path& journal) {
  const double p0 = processeurProcessusMs();
  const auto t0 = Horloge::now();
  const JournalLu j = litJournal(journal);
  const auto t1 = Horloge::now();
  const double p1 = processeurProcessusMs();
  const JournalApprenant a[] = {{"x", &j}};
  const Confusions c = calculeConfusions(a);
  const auto t2 = Horloge::now();
  std::printf("lecture du journal : %.0f ms, %.0f ms de processeur (%zu événements, %zu séries) ; comptes : %.0f ms "
              "(%lld réponses) ; pic RSS %.1f Mo\n",
              ms(t1 - t0), p1 - p0, j.reponses.size(), j.series.size(), ms(t2 - t1),
              static_cast<long long>(c.table.total()), picRssMo());
  return j.erreur ? 1 : 0;
}

// The processor time the window's thread used so far.
double processeurMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The longest time the window's thread went without handling its events
// while it waited for the counts, seen by a timer ticking every millisecond:
// on the clock, and in the thread's own processor time (on a busy machine the
// first also counts the time the thread waited for a processor).
struct Veille {
  QTimer tic;
  Horloge::time_point dernier = Horloge::now();
  double dernierProcesseur = 0;
  double plusLongMs = 0, plusLongProcesseurMs = 0;
  Veille() {
    tic.setInterval(1);
    QObject::connect(&tic, &QTimer::timeout, [this] {
      const auto t = Horloge::now();
      const double p = processeurMs();
      plusLongMs = std::max(plusLongMs, ms(t - dernier));
      plusLongProcesseurMs = std::max(plusLongProcesseurMs, p - dernierProcesseur);
      dernier = t;
      dernierProcesseur = p;
    });
  }
  void debut() {
    plusLongMs = plusLongProcesseurMs = 0;
    dernier = Horloge::now();
    dernierProcesseur = processeurMs();
    tic.start();
  }
};

// Handles the window's events until the view shows its latest counts.
bool attendsCalcul(VueConfusions& v) {
  QEventLoop boucle;
  QObject::connect(&v, &VueConfusions::misAJour, &boucle, &QEventLoop::quit);
  QTimer::singleShot(120000, &boucle, &QEventLoop::quit);
  if (v.calculEnCours()) boucle.exec();
  return !v.calculEnCours();
}

int vue(const fs::path& journal, int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  VueConfusions v;
  v.resize(1280, 700);
  v.show();
  QApplication::processEvents();
  Veille veille;
  veille.debut();
  const double p0 = processeurProcessusMs();
  const auto t0 = Horloge::now();
  v.montre({{journal, "x"}});
  const bool fini = attendsCalcul(v);
  // The layout and the paint that follow the new counts, in one go on the window's thread.
  const auto miseEnPage = Horloge::now();
  const double miseEnPageProcesseur = processeurMs();
  QApplication::processEvents();
  const double peintureMs = ms(Horloge::now() - miseEnPage), peintureProcesseurMs = processeurMs() - miseEnPageProcesseur;
  const QImage image = v.grab().toImage();
  const auto t1 = Horloge::now();
  std::printf("vue remplie et dessinée : %.0f ms, %.0f ms de processeur en tout (%lld réponses dans la table) ; plus "
              "long blocage du fil de la fenêtre %.0f ms (%.0f ms de processeur), puis mise en page et dessin %.0f ms "
              "(%.0f ms de processeur) ; pic RSS %.1f Mo\n",
              ms(t1 - t0), processeurProcessusMs() - p0, static_cast<long long>(v.confusions().table.total()),
              veille.plusLongMs, veille.plusLongProcesseurMs, peintureMs, peintureProcesseurMs, picRssMo());
  // One more answer, as the trainer appends it: only the new row is read, everything is counted again.
  {
    JournalOuvert o = ouvreJournalEcriture(journal);
    ecritEvenement(o.base, {"2026-01-01T10:00:00+01:00", 1, 1, 1, 5, GenreEvenement::fausse, 17, 1000,
                            "2026-01-01T10:00:01+01:00"});
  }
  veille.debut();
  const double p2 = processeurProcessusMs();
  const auto t2 = Horloge::now();
  const bool change = v.verifie();
  const bool finiApres = attendsCalcul(v);
  const auto miseAJour = Horloge::now();
  const double miseAJourProcesseur = processeurMs();
  QApplication::processEvents();
  const double repeintureMs = ms(Horloge::now() - miseAJour), repeintureProcesseurMs = processeurMs() - miseAJourProcesseur;
  const QImage apres = v.grab().toImage();
  std::printf("mise à jour après une réponse : %.0f ms, %.0f ms de processeur en tout%s ; plus long blocage du fil de "
              "la fenêtre %.0f ms (%.0f ms de processeur), puis mise en page et dessin %.0f ms (%.0f ms de processeur) ; "
              "pic RSS %.1f Mo\n",
              ms(Horloge::now() - t2), processeurProcessusMs() - p2, change ? "" : " (non vue !)", veille.plusLongMs,
              veille.plusLongProcesseurMs, repeintureMs, repeintureProcesseurMs, picRssMo());
  return image.isNull() || apres.isNull() || !fini || !finiApres ? 1 : 0;
}

int csv(const fs::path& journal, const fs::path& sortie) {
  const double p0 = processeurProcessusMs();
  const auto t0 = Horloge::now();
  const int r = commandeCsvReponses(sortie, {journal});
  std::printf("export --csv-reponses : %.0f ms, %.0f ms de processeur, %.1f Mo écrits ; pic RSS %.1f Mo\n",
              ms(Horloge::now() - t0), processeurProcessusMs() - p0, static_cast<double>(fs::file_size(sortie)) / 1e6,
              picRssMo());
  return r;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--genere") == 0) return genere(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--lecture") == 0) return lecture(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--vue") == 0) return vue(argv[2], argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--csv") == 0) return csv(argv[2], argv[3]);

  char modele[] = "/var/tmp/bench-confusions-XXXXXX";
  if (mkdtemp(modele) == nullptr) return 1;
  const fs::path dossier = modele, journal = dossier / "Réponses.sqlite";
  const std::string soi = fs::read_symlink("/proc/self/exe").string();
  const auto etape = [&](const std::string& arguments) {
    const std::string commande = "'" + soi + "' " + arguments;
    return std::system(commande.c_str()) == 0;
  };
  const std::string j = "'" + journal.string() + "'";
  const bool ok = etape("--genere " + j) && etape("--lecture " + j) && etape("--vue " + j) &&
                  etape("--csv " + j + " '" + (dossier / "reponses.csv").string() + "'");
  fs::remove_all(dossier);
  return ok ? 0 : 1;
}
