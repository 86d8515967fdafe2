/*
 * A function-local static installs an empty libasound error handler just once.
 */
#include "AlsaMuet.h"

#include <alsa/asoundlib.h>

namespace {
void muet(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void tairAlsa() {
  static const bool fait = snd_lib_error_set_handler(&muet) == 0;
  (void)fait;
}
