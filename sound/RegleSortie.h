#pragma once
// When the output's worker acts on an open audio output, decided from times
// alone so that it can be checked in virtual time:
// - lost: the sample clock has not moved for `perte` while the output is
//   open (a driver whose server went away just stops calling back);
// - idle: nothing has been sent or asked to sound for `repos`.
#include <chrono>
#include <cstdint>
#include <string>

struct ReglesSortie {
  std::chrono::nanoseconds perte = std::chrono::seconds(1);
  std::chrono::nanoseconds repos = std::chrono::seconds(10);
  // An output with a word of its own (our PulseAudio stream) is stalled,
  // never lost, when its server asks for nothing this long.
  std::chrono::nanoseconds blocage = std::chrono::seconds(2);
};

// A setting as the messages quote it: "2 s" for whole seconds, else "1500 ms".
std::string texteDuree(std::chrono::nanoseconds d);

class RegleSortie {
 public:
  enum class Decision { rien, perdue, repos };

  explicit RegleSortie(ReglesSortie r = {}) : r_(r) {}
  // An output has just opened, with the clock at echantillons.
  void ouverte(std::chrono::nanoseconds maintenant, std::int64_t echantillons);
  // What to do now, given the sample clock and the last time something was
  // sent or asked to sound.
  Decision examine(std::chrono::nanoseconds maintenant, std::int64_t echantillons,
                   std::chrono::nanoseconds derniereActivite);

 private:
  ReglesSortie r_;
  std::int64_t vus_ = 0;                  // sample clock when last seen moving
  std::chrono::nanoseconds depuis_{0};    // when it was seen moving
};
