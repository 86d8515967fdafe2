#pragma once
// A figure fixed at its start: every message it sends, at its time from the
// figure's first instant, and its end. The players build one and hand it
// whole to the output (TMidi::Joue): an output that renders ahead plays it on
// its own; the others get its messages one by one at their times.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct Partition {
  struct Message {
    std::chrono::milliseconds quand;  // from the figure's start
    std::uint32_t message;            // a packed short message
  };
  std::vector<Message> messages;  // in time order
  // Its end: the last Note Off or the last pause (release tails ring after it).
  std::chrono::milliseconds duree{0};

  // On channel 1 at the players' velocity, from the end so far.
  void note(std::uint8_t n, std::int32_t ms);
  void accord(const std::vector<std::uint8_t>& notes, std::int32_t ms);
  void pause(std::int32_t ms);
};

// Notes of a note string: pairs of decimal digits, a last odd character ignored.
std::vector<std::uint8_t> notesDe(const std::string& notes);

constexpr std::uint32_t messageCourt(std::uint8_t statut, std::uint8_t d1, std::uint8_t d2) {
  return static_cast<std::uint32_t>(statut) | static_cast<std::uint32_t>(d1) << 8 |
         static_cast<std::uint32_t>(d2) << 16;
}
