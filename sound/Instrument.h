#pragma once
// The back ends of the MIDI output. A Peripherique is one entry of the
// ordered list of Peripheriques.h; once opened it gives an Instrument that
// takes short messages until it is destroyed.
#include <chrono>
#include <cstdint>
#include <memory>

#include "ServicesSon.h"

class SortieAudio;
struct Partition;

class Instrument {
 public:
  virtual ~Instrument() = default;
  // One short message: status byte in the lowest byte, then the data bytes.
  virtual void envoie(std::uint32_t message) = 0;
  // The same message, due at `prevu` on systeme().monotone() (at most now):
  // the deadline of a timed figure, which the sending thread may have woken
  // up well after. An output that schedules its messages itself places the
  // message at that time rather than at the moment it arrived; the others
  // send it now.
  virtual void envoiePrevu(std::uint32_t message, std::chrono::nanoseconds /*prevu*/) { envoie(message); }
  // A fixed figure due at `debut` on systeme().monotone() (about now): true
  // when the output takes it whole and plays it on its own (rendered ahead);
  // false, and the caller sends its messages one by one at their times.
  virtual bool joueFigure(const Partition& /*p*/, std::chrono::nanoseconds /*debut*/) { return false; }
  // What a taken figure still has to sound (its release tails) stops with a
  // short fade: an avalanche cut short, the program's end.
  virtual void coupe() {}
  // The audio output behind it, when it has one whose life the output's
  // worker runs (closed when idle, opened again after a loss); else null.
  virtual SortieAudio* audio() { return nullptr; }
};

class Peripherique {
 public:
  virtual ~Peripherique() = default;
  virtual const char* nom() const = 0;
  // Whether it counts as a device now (it may open itself to find out and
  // keep what it opened for ouvre()). Its failed steps go to c.diag; what it
  // opens lives on c.services.
  virtual bool present(const ContexteSon& c) = 0;
  // The opened instrument, or null when opening failed.
  virtual std::unique_ptr<Instrument> ouvre(const ContexteSon& c) = 0;
};
