/*
 * Appends each message at the running end duree, which only pause moves forward, so the list stays
 * in time order without sorting.
 */
#include "Partition.h"

namespace {
constexpr std::uint8_t velocite = 95;
}

void Partition::note(std::uint8_t n, std::int32_t ms) { accord({n}, ms); }

void Partition::accord(const std::vector<std::uint8_t>& notes, std::int32_t ms) {
  for (const std::uint8_t n : notes) messages.push_back({duree, messageCourt(0x90, n, velocite)});
  pause(ms);
  // pause has moved duree by now: a 500 ms chord begun at 1000 gets its Note Offs at 1500.
  for (const std::uint8_t n : notes) messages.push_back({duree, messageCourt(0x80, n, 0)});
}

void Partition::pause(std::int32_t ms) {
  if (ms > 0) duree += std::chrono::milliseconds(ms);
}

std::vector<std::uint8_t> notesDe(const std::string& notes) {
  std::vector<std::uint8_t> n;
  for (std::size_t k = 0; k + 1 < notes.size(); k += 2) {
    const char a = notes[k], b = notes[k + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') continue;  // never built by the program
    n.push_back(static_cast<std::uint8_t>((a - '0') * 10 + (b - '0')));
  }
  return n;
}
