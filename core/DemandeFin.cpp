#include "DemandeFin.h"

#include <atomic>

namespace {
// Set from anywhere, a signal handler included (a lock-free atomic store).
std::atomic<bool> finProgramme{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void demandeFin() { finProgramme = true; }

bool finDemandee() { return finProgramme; }

void annuleDemandeFin() { finProgramme = false; }
