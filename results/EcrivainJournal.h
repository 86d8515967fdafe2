#pragma once
// The thread that writes the answers journal, so that the window never waits
// for the disk. The window's thread owns the writer: it hands events over
// through a queue and, when the writer goes, waits for the queue to be
// written. The thread opens the journal with the first event it takes (the
// program's start never touches it) and writes everything waiting in the
// queue in one transaction, with the one INSERT it prepared.
//
// The thread runs at a lower priority (nice 10) than the window's and the
// sound's. Its states, all changed under mutex_ (the window's thread sees them
// through the two condition variables: hand-offs ThreadSanitizer follows):
//
//               an event queued (travail_)
//     attente ─────────────────────────────▶ ecrit: every event waiting taken
//       ▲  │                                  │ out of the queue (enCours_),
//       │  │ end asked (fin_)                 │ written in one transaction with
//       │  │ and the queue empty              │ the lock released; the first
//       │  │                                  │ batch opens the journal
//       │  ▼                                  │
//       │ termine: the thread returns,        │
//       │ the journal closed                  │
//       └─────────────────────────────────────┘ written or dropped; the queue
//                                               empty: fait_ wakes attendVide
//
// A failure (cannot open, cannot write) is told once on stderr and sets
// horsService_ for good: every later event is taken and dropped, and a file
// that is not ours is never opened again. ~EcrivainJournal asks for the end
// and joins the thread once the queue is empty: every event handed over
// before is written (or dropped when out of service).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "EvenementReponse.h"

class EcrivainJournal {
 public:
  explicit EcrivainJournal(std::filesystem::path chemin);
  ~EcrivainJournal();
  EcrivainJournal(const EcrivainJournal&) = delete;
  EcrivainJournal& operator=(const EcrivainJournal&) = delete;

  // Hands one event over; never waits for the disk.
  void ajoute(EvenementReponse e);
  // Waits until every event handed over is written or dropped (tests, benchmarks).
  void attendVide();
  // Whether a failure has put the writer out of service.
  bool horsService();
  // The time the thread spent on each transaction (open included for the
  // first), in ns: the first maxDurees transactions of the writer's life.
  std::vector<std::int64_t> durees();
  static constexpr std::size_t maxDurees = 100'000;

 private:
  void boucle();

  const std::filesystem::path chemin_;
  std::mutex mutex_;
  std::condition_variable travail_;  // an event queued, or the end asked
  std::condition_variable fait_;     // the queue emptied
  std::deque<EvenementReponse> file_;
  bool enCours_ = false;  // the thread holds an event taken from the queue
  bool fin_ = false;
  bool horsService_ = false;
  std::vector<std::int64_t> durees_;
  std::thread fil_;  // last: started once everything above exists
};
