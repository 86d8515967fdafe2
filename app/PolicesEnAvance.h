#pragma once
// Fontconfig's set-up (reading its configuration and the font caches, a few
// milliseconds) on a thread of its own, started before the application
// object: the window's first label, which needs the fonts, then finds it
// done instead of doing it on the start's critical path. Fontconfig is
// thread-safe, and its set-up is done once per process whoever asks first.
#include <thread>

class PolicesEnAvance {
 public:
  PolicesEnAvance();
  ~PolicesEnAvance();  // waits for the set-up (long done by then)
  PolicesEnAvance(const PolicesEnAvance&) = delete;
  PolicesEnAvance& operator=(const PolicesEnAvance&) = delete;

 private:
  std::thread fil_;
};
