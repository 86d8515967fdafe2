#include "JournauxSon.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "FonctionsFluide.h"
#include "RelaisBibliotheques.h"

namespace {
void journalFluide(int niveau, const char* texte, void*) {
  messageBibliotheque("FluidSynth", texte != nullptr ? texte : "", niveau <= FLUID_ERR);
}

// libasound's handler is printf-like; the file and line it passes are its own.
void journalAlsa(const char*, int, const char* fonction, int erreur, const char* format, ...) {
  char texte[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(texte, sizeof texte, format, args);
  va_end(args);
  std::string s = texte;
  if (erreur != 0) s += std::string(" (") + snd_strerror(erreur) + ")";
  if (fonction != nullptr && *fonction != '\0') s = std::string(fonction) + ": " + s;
  messageBibliotheque("ALSA", s, true);
}
}  // namespace

void captureJournalFluide() {
  static const bool fait = [] {
    for (int niveau : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO})
      fluide().fluid_set_log_function(niveau, &journalFluide, nullptr);
    fluide().fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    return true;
  }();
  (void)fait;
}

void captureJournalAlsa() {
  static const bool fait = [] {
    snd_lib_error_set_handler(&journalAlsa);
    return true;
  }();
  (void)fait;
}
