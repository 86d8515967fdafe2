#pragma once
// Fontconfig's set-up (its configuration files and font caches read: about
// 5 ms of processor on a two-core machine) on a thread of its own, started
// before the application object, so that the window's first text measure
// finds it done instead of doing it on the GUI thread. The toolkit calls
// FcInit itself when it first needs a font; once initialised, that call
// returns at once. attends() joins the thread before the window is built, so
// fontconfig is never used by two threads at once; the destructor joins too.
#include <thread>

class PolicesEnFond {
 public:
  PolicesEnFond();
  ~PolicesEnFond();
  PolicesEnFond(const PolicesEnFond&) = delete;
  PolicesEnFond& operator=(const PolicesEnFond&) = delete;

  // Waits for the set-up to end (at once if it has, or never started).
  void attends();

 private:
  std::thread fil_;
};
