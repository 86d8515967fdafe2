// Launches a program N times through another X display than this client's
// (a server that refuses now and then) and sorts each launch by its outcome:
// its 640 x 480 window mapped (seen as the MapNotify event on this client's
// root window, then SIGTERM), or its end by itself: status 1 with the
// program's no-display line, or anything else (an abort, a signal, another
// status or text), or no answer within 20 s. Prints the counts, and the
// first line on stderr of each launch that did not end as expected.
// Usage: lancements N DISPLAY_OF_PROGRAM PROGRAM
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "CartesX.h"

namespace {
using Horloge = std::chrono::steady_clock;

std::string premiereLigne(const std::string& fichier) {
  std::ifstream f(fichier);
  std::string l;
  std::getline(f, l);
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s N DISPLAY_OF_PROGRAM PROGRAM\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  xcb_connection_t* x = ecouteCartes();
  if (x == nullptr) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  const std::string journal = "/tmp/lancements." + std::to_string(getpid()) + ".err";

  int fenetres = 0, lignes = 0, autres = 0, bloques = 0;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", argv[2], 1);
      const int e = open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(e, STDERR_FILENO);
      execl(argv[3], argv[3], static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto debut = Horloge::now();
    int etat = 0;
    bool fini = false, vue = false;
    while (!fini && !vue && Horloge::now() - debut < std::chrono::seconds(20)) {
      if (waitpid(pid, &etat, WNOHANG) == pid) {
        fini = true;
        break;
      }
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> ev(xcb_poll_for_event(x), &std::free);
      if (!ev) {
        usleep(2000);
        continue;
      }
      vue = carteFenetrePrincipale(x, *ev);
    }
    if (vue) {
      ++fenetres;
      arrete(pid);
    } else if (fini) {
      const std::string l = premiereLigne(journal);
      if (WIFEXITED(etat) && WEXITSTATUS(etat) == 1 && l.find("Aucun affichage graphique utilisable") != std::string::npos) {
        ++lignes;
      } else {
        ++autres;
        std::printf("launch %d: %s %d: %s\n", i, WIFEXITED(etat) ? "status" : "signal",
                    WIFEXITED(etat) ? WEXITSTATUS(etat) : WTERMSIG(etat), l.c_str());
      }
    } else {
      ++bloques;
      std::printf("launch %d: neither a window nor an end within 20 s\n", i);
      arrete(pid);
    }
    usleep(100000);
  }
  unlink(journal.c_str());
  std::printf("%d launches: %d windows, %d no-display lines with status 1, %d other ends, %d no answer\n", n,
              fenetres, lignes, autres, bloques);
  xcb_disconnect(x);
  return autres + bloques == 0 ? 0 : 1;
}
