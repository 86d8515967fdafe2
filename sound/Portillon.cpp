/*
 * A flag under one mutex keeps waiting threads asleep on a condition variable until it is cleared
 * or their time runs out.
 */
#include "Portillon.h"

#include <condition_variable>
#include <mutex>

namespace {
std::mutex verrou;
std::condition_variable ouvert;
bool retenu = false;
}  // namespace

void retiensChargements() {
  std::lock_guard<std::mutex> l(verrou);
  retenu = true;
}

void libereChargements() {
  {
    std::lock_guard<std::mutex> l(verrou);
    retenu = false;
  }
  ouvert.notify_all();
}

void attendChargements(std::chrono::milliseconds borne) {
  std::unique_lock<std::mutex> l(verrou);
  // The predicate is tested before sleeping, so an earlier release is not missed.
  ouvert.wait_for(l, borne, [] { return !retenu; });
}
