#pragma once
// A key order shuffled on a thread of its own. A shuffle draws from the clock
// and waits for it to move on between two values (23 moves of the millisecond,
// about 24 ms), a wait the program's start need not spend: the first series'
// order is shuffled while the window is built and shown, as permute does it
// but waiting a tenth of a millisecond, instead of spinning, between two
// readings of the same millisecond, at the lowest priority, and handed to
// the series before anything reads it.
#include <thread>

#include "EtatSerie.h"

class Systeme;

class OrdreEnFond {
 public:
  // Starts permute(count) on a thread of its own; s's clocks and sleep must
  // be safe to use from that thread (the window's sleep is a plain one off
  // the GUI thread), and nothing else may draw meanwhile.
  OrdreEnFond(Systeme& s, std::int32_t count);
  ~OrdreEnFond();  // waits for the shuffle
  OrdreEnFond(const OrdreEnFond&) = delete;
  OrdreEnFond& operator=(const OrdreEnFond&) = delete;

  // Waits for the shuffle, then puts its order and rang into e.
  void donne(EtatSerie& e);

 private:
  EtatSerie melange_;
  std::thread fil_;
};
