/*
 * Runs FcInit on a thread started at construction; the destructor joins it.
 */
#include "PolicesEnAvance.h"

#include <fontconfig/fontconfig.h>

PolicesEnAvance::PolicesEnAvance() : fil_([] { FcInit(); }) {}

PolicesEnAvance::~PolicesEnAvance() {
  if (fil_.joinable()) fil_.join();
}
