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

namespace {
using Horloge = std::chrono::steady_clock;

std::string premiereLigne(const std::string& fichier) {
  std::ifstream f(fichier);
  std::string l;
  std::getline(f, l);
  return l;
}

void arrete(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s N DISPLAY_OF_PROGRAM PROGRAM\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const std::uint32_t masque = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(x, xcb_change_window_attributes_checked(x, ecran->root, XCB_CW_EVENT_MASK, &masque));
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
      if ((ev->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
      const auto* carte = reinterpret_cast<xcb_map_notify_event_t*>(ev.get());
      std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
          xcb_get_geometry_reply(x, xcb_get_geometry(x, carte->window), nullptr), &std::free);
      vue = g && g->width == 640 && g->height == 480;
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
