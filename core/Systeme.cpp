#include "Systeme.h"

#include <atomic>

#include "SystemeReel.h"

namespace {
// Read from every thread that sleeps or reads a clock (the sound output's, the
// background shuffle's); swapped by the window and by tests.
std::atomic<Systeme*> courant{nullptr};

Systeme& reel() {
  static SystemeReel r;  // made once, whichever thread asks first
  return r;
}
}  // namespace

Systeme& systeme() {
  Systeme* s = courant.load(std::memory_order_acquire);
  return s != nullptr ? *s : reel();
}

void installeSysteme(Systeme& s) { courant.store(&s, std::memory_order_release); }
