// Start-up time of programs under an X server: from launch to the X server
// mapping the program's 640 x 480 top-level window. The map is seen as the
// server's MapNotify event on the root window (this client selects
// SubstructureNotify there before launching), so no polling adds its own delay.
// The programs given run interleaved, RUNS times each; prints every time,
// the medians, the peak resident memory at the map, the main thread's
// processor time at the map and its time waiting for a processor (read from
// the kernel's scheduler statistics: on a machine busy with other work the
// processor time still compares two builds where the wall time no longer
// does), and the ratio of each program's median to the last one's (the
// floor). The other threads' processor time at the map is printed too.
// Usage: chrono_demarrage RUNS PROGRAM... FLOOR
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CartesX.h"

namespace {
using Horloge = std::chrono::steady_clock;

struct Mesure {
  double ms = 0;
  long rssKo = 0;       // peak resident memory when the window is mapped
  long rssFinalKo = 0;  // and one second later, once anything left to load has loaded
  double processeurMs = 0;  // the main thread's processor time at the map
  double attenteMs = 0;     // and its time runnable but waiting for a processor
  double autresMs = 0;      // the other threads' processor time at the map (the program's own work beside)
};

long picMemoire(pid_t pid) {  // VmHWM, kB
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.rfind("VmHWM:", 0) == 0) return std::strtol(ligne.c_str() + 6, nullptr, 10);
  return 0;
}

// The main thread's scheduler statistics: time on a processor, time waiting
// for one (ns); and the other threads' time on a processor.
void ordonnanceur(pid_t pid, Mesure& m) {
  const std::filesystem::path taches = "/proc/" + std::to_string(pid) + "/task";
  std::error_code e;
  for (const auto& t : std::filesystem::directory_iterator(taches, e)) {
    std::ifstream f(t.path() / "schedstat");
    double surProcesseur = 0, enAttente = 0;
    if (!(f >> surProcesseur >> enAttente)) continue;
    if (t.path().filename() == std::to_string(pid)) {
      m.processeurMs = surProcesseur / 1e6;
      m.attenteMs = enAttente / 1e6;
    } else {
      m.autresMs += surProcesseur / 1e6;
    }
  }
}

// Launches the program and waits (at most 20 s) for a 640 x 480 window of
// it to be mapped; a smaller window (a message box) does not count.
bool lance(xcb_connection_t* x, const char* programme, Mesure& m) {
  const auto debut = Horloge::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execl(programme, programme, static_cast<char*>(nullptr));
    _exit(127);
  }
  const int fd = xcb_get_file_descriptor(x);
  bool vu = false;
  while (!vu && Horloge::now() - debut < std::chrono::seconds(20)) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(xcb_poll_for_event(x), &std::free);
    if (!e) {
      if (xcb_connection_has_error(x)) break;
      fd_set lu;
      FD_ZERO(&lu);
      FD_SET(fd, &lu);
      timeval attente{0, 100000};
      select(fd + 1, &lu, nullptr, nullptr, &attente);
      continue;
    }
    const auto fin = Horloge::now();
    if (!carteFenetrePrincipale(x, *e)) continue;
    m.ms = std::chrono::duration<double, std::milli>(fin - debut).count();
    m.rssKo = picMemoire(pid);
    ordonnanceur(pid, m);
    vu = true;
  }
  if (vu) {
    usleep(1000000);
    m.rssFinalKo = picMemoire(pid);
  }
  arrete(pid);
  return vu;
}

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM... FLOOR\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::vector<const char*> programmes(argv + 2, argv + argc);
  const std::size_t nb = programmes.size();
  xcb_connection_t* x = ecouteCartes();
  if (x == nullptr) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }

  std::vector<std::vector<Mesure>> mesures(nb);
  for (int i = 0; i < runs; ++i)
    for (std::size_t p = 0; p < nb; ++p) {
      Mesure m;
      if (!lance(x, programmes[p], m)) {
        std::fprintf(stderr, "run %d of %s: no window\n", i, programmes[p]);
        return 1;
      }
      mesures[p].push_back(m);
      usleep(200000);  // let the server and the machine settle between launches
    }
  std::vector<double> medianes(nb);
  for (std::size_t p = 0; p < nb; ++p) {
    std::vector<double> t, rss, rssFinal, processeur, attente, autres;
    for (const Mesure& m : mesures[p]) {
      t.push_back(m.ms);
      rss.push_back(static_cast<double>(m.rssKo));
      rssFinal.push_back(static_cast<double>(m.rssFinalKo));
      processeur.push_back(m.processeurMs);
      attente.push_back(m.attenteMs);
      autres.push_back(m.autresMs);
    }
    medianes[p] = mediane(t);
    std::printf("%s: launch to window mapped (ms):", programmes[p]);
    for (double v : t) std::printf(" %.1f", v);
    std::printf("\n  median %.1f ms; peak RSS at the map: median %.1f MB; 1 s later: median %.1f MB, max %.1f MB\n",
                medianes[p], mediane(rss) / 1024, mediane(rssFinal) / 1024,
                *std::max_element(rssFinal.begin(), rssFinal.end()) / 1024);
    std::printf("  main thread at the map: processor median %.1f ms, waiting for a processor median %.1f ms; "
                "other threads: processor median %.1f ms\n",
                mediane(processeur), mediane(attente), mediane(autres));
  }
  for (std::size_t p = 0; p + 1 < nb; ++p)
    std::printf("ratio of medians (%s / %s): %.2f\n", programmes[p], programmes[nb - 1], medianes[p] / medianes[nb - 1]);
  xcb_disconnect(x);
  return 0;
}
