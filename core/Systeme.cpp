#include "Systeme.h"

#include "SystemeReel.h"

namespace {
Systeme* courant = nullptr;
}

Systeme& systeme() {
  if (courant == nullptr) {
    static SystemeReel reel;
    courant = &reel;
  }
  return *courant;
}

void installeSysteme(Systeme& s) { courant = &s; }
