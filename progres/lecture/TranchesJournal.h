#pragma once
// The journal's rows read in parts of consecutive ids, on several threads at
// once when there are many, handed back in order on the calling thread: a
// large journal reads in a fraction of the time, the parts read ahead stay
// few (memory as for one whole reading), and the result is the same as one
// reading in order.
//
// The calling thread owns the readers: it starts them, takes the parts in
// order and, whatever happens (the end, an error, a stop asked, an
// exception), stops and joins them before lisEnTranches returns. Each reader
// has a connection of its own. Their states, all changed under one mutex,
// the hand-offs through one condition variable (std primitives, seen by
// ThreadSanitizer):
//
//                      a part free and within the window ahead
//     attente ────────────────────────────────────────────▶ lit: the part's
//        ▲   │                                              │ rows, the lock
//        │   │ every part taken, or the stop asked          │ released
//        │   ▼                                              │
//        │  fini: the thread returns                        │
//        └──────────────────────────────────────────────────┘ the part stored
//                                                              for the caller
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JournalLu.h"

struct TrancheJournal {
  std::vector<ReponseLue> lignes;   // each row's serie: an index in series below
  std::vector<std::string> series;  // the part's series, in the order they first come
  std::size_t ignorees = 0;         // rows whose values do not read
  std::optional<std::string> erreur;
  bool abandonnee = false;  // stopped by *annule
};

// Reads the rows with ids in (debut, fin] of the journal at `fichier` (a
// journal with no hot journal left: opened read-only), in parts of `taille`
// ids, on up to `fils` threads (none: all on the calling thread), and hands
// each part in order to `recoit`, which returns false to stop. False when
// stopped by *annule, by `recoit` or by a part's error (given to recoit first).
// The memory of a part's rows left in it when recoit returns holds a later part.
bool lisEnTranches(const std::filesystem::path& fichier, std::int64_t debut, std::int64_t fin, std::int64_t taille,
                   unsigned fils, const std::atomic<bool>* annule, const std::function<bool(TrancheJournal&)>& recoit);
