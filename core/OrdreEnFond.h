#pragma once
// A key order shuffled on a thread of its own. A shuffle draws from the clock
// and waits for it to move on between two values (23 moves of the millisecond,
// about 24 ms), a wait the program's start need not spend: the first series'
// order is shuffled while the window is built and shown, as permute does it
// but sleeping, instead of spinning, between two readings of the same
// millisecond (about three wake-ups per millisecond), at the lowest
// priority, and handed to
// the series before anything reads it. On a machine so busy that this
// lowest-priority thread has not ended by the first question, that question
// does not wait for it beyond `borne`: the order is then shuffled there, on
// the caller's thread, and the thread is told to stop at its next reading of
// the clock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "EtatSerie.h"

class Systeme;

class OrdreEnFond {
 public:
  // Starts permute(count) on a thread of its own; s's clocks and sleep must
  // be safe to use from that thread (the window's sleep is a plain one off
  // the GUI thread), and nothing else may draw meanwhile.
  OrdreEnFond(Systeme& s, std::int32_t count);
  // Tells the shuffle to stop, then waits for it (it stops at its next
  // reading of the clock).
  ~OrdreEnFond();
  OrdreEnFond(const OrdreEnFond&) = delete;
  OrdreEnFond& operator=(const OrdreEnFond&) = delete;

  // How long donne waits for the thread, on s's clock.
  static constexpr std::chrono::milliseconds borne{50};
  // Waits for the shuffle at most `borne`, then puts its order and rang into
  // e; past the bound, permute(e, s, count) shuffles it here instead.
  void donne(EtatSerie& e);

 private:
  struct Partage {
    std::mutex m;
    std::condition_variable cv;
    bool fini = false;     // melange holds the order
    bool termine = false;  // the thread has ended (its order given, or stopped)
    EtatSerie melange;
    std::atomic<bool> arret{false};
  };
  Systeme& s_;
  std::int32_t count_;
  std::shared_ptr<Partage> p_ = std::make_shared<Partage>();
  std::thread fil_;
};
