#include "JournauxSon.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "FonctionsFluide.h"
#include "RelaisBibliotheques.h"

namespace {
void journalFluide(int niveau, const char* texte, void*) {
  messageBibliotheque("FluidSynth", texte != nullptr ? texte : "", niveau <= FLUID_ERR);
}

// libasound's functions the handler needs, from the copy already loaded.
struct FonctionsAlsa {
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
  decltype(&::snd_strerror) snd_strerror = nullptr;
};
FonctionsAlsa alsa;  // set once, before the handler is

// libasound's handler is printf-like; the file and line it passes are its own.
void journalAlsa(const char*, int, const char* fonction, int erreur, const char* format, ...) {
  char texte[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(texte, sizeof texte, format, args);
  va_end(args);
  std::string s = texte;
  if (erreur != 0) s += std::string(" (") + alsa.snd_strerror(erreur) + ")";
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
  // Set once libasound is there, tried again by each call until then.
  static std::mutex verrou;
  static bool fait = false;
  const std::lock_guard<std::mutex> l(verrou);
  if (fait) return;
  // Only the copy a loaded library brought (RTLD_NOLOAD), never closed: the
  // handler stays set as long as the process runs.
  void* h = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (h == nullptr) return;
  alsa.snd_lib_error_set_handler =
      reinterpret_cast<decltype(alsa.snd_lib_error_set_handler)>(dlsym(h, "snd_lib_error_set_handler"));
  alsa.snd_strerror = reinterpret_cast<decltype(alsa.snd_strerror)>(dlsym(h, "snd_strerror"));
  if (alsa.snd_lib_error_set_handler == nullptr || alsa.snd_strerror == nullptr) return;
  alsa.snd_lib_error_set_handler(&journalAlsa);
  fait = true;
}
