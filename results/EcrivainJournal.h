#pragma once
// The thread that writes the answers journal, so that the window never waits
// for the disk. The window's thread owns the writer: it hands events over
// through a queue and, when the writer goes, waits for the queue to be
// written. The thread opens the journal with the first event it takes (the
// program's start never touches it) and writes each event in a transaction
// of its own.
//
// States of the thread, all changed under mutex_ (the window's thread sees
// them through condition variables, hand-offs ThreadSanitizer follows):
//
//                 event queued              queue empty
//      attente ───────────────────▶ ecrit ─────────────▶ attente
//         │                          │  first event: opens the journal;
//         │ fin asked,               │  a failure (cannot open, cannot write)
//         │ queue empty              │  is told once on stderr and makes the
//         ▼                          ▼  writer hors service: later events are
//      termine ◀──────────────── hors service        taken and dropped
//
// Whatever the state, ~EcrivainJournal asks for the end and joins the thread
// once the queue is empty: every event handed over before is written (or
// dropped when hors service).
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
  // The time the thread spent on each event (open included for the first), in ns.
  std::vector<std::int64_t> durees();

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
