// Presses keys and the pointer's button for the benchmarks, with the time
// each press reached the X server. One command per line on stdin:
//   clic [MS]     the first button, pressed and released where the pointer is;
//                 with MS, held that long first (a person's click), and the
//                 time given is the release's
//   touche NAME   a key by its keysym name ("space", "Tab"), pressed and released
//   va X Y        the pointer moved to X, Y
// Each answers one line on stdout: the CLOCK_REALTIME nanoseconds (the clock
// of `date +%s%N`) once the server has taken the events (XSync), and how
// long sending took. Being connected already, this takes well under a
// millisecond, where a new xdotool for each press takes 100-250 ms on a
// loaded machine, which leaves the moment of the press unknown by as much.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {
long long maintenant() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "injecte_x: pas d'affichage X\n");
    return 1;
  }
  int evenement, erreur, majeur, mineur;
  if (!XTestQueryExtension(d, &evenement, &erreur, &majeur, &mineur)) {
    std::fprintf(stderr, "injecte_x: le serveur X n'a pas l'extension XTEST\n");
    return 1;
  }
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
    std::istringstream mots(ligne);
    std::string ordre;
    mots >> ordre;
    const long long avant = maintenant();
    if (ordre == "clic") {
      int tenu = 0;
      mots >> tenu;
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      if (tenu > 0) {
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(tenu));
      }
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
    } else if (ordre == "touche") {
      std::string nom;
      mots >> nom;
      const KeyCode k = XKeysymToKeycode(d, XStringToKeysym(nom.c_str()));
      if (k == 0) {
        std::fprintf(stderr, "injecte_x: touche inconnue %s\n", nom.c_str());
        return 1;
      }
      XTestFakeKeyEvent(d, k, True, CurrentTime);
      XTestFakeKeyEvent(d, k, False, CurrentTime);
    } else if (ordre == "va") {
      int x = 0, y = 0;
      mots >> x >> y;
      XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    } else {
      std::fprintf(stderr, "injecte_x: ordre inconnu %s\n", ordre.c_str());
      return 1;
    }
    XSync(d, False);
    const long long apres = maintenant();
    std::printf("%lld %lld\n", apres, (apres - avant) / 1000);
    std::fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
