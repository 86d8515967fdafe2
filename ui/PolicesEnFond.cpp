#include "PolicesEnFond.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

PolicesEnFond::PolicesEnFond() {
  try {
    fil_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to spare: the toolkit initialises fontconfig itself, later.
  }
}

PolicesEnFond::~PolicesEnFond() { attends(); }

void PolicesEnFond::attends() {
  if (fil_.joinable()) fil_.join();
}
