#pragma once
// The back ends of the MIDI output. A Peripherique is one entry of the
// ordered list of Peripheriques.h; once opened it gives an Instrument that
// takes short messages until it is destroyed.
#include <chrono>
#include <cstdint>
#include <memory>

#include "ServicesSon.h"

class SortieAudio;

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
