/*
 * Loads a shared library with dlopen and looks up its functions with dlsym, recording a failure as
 * text in pourquoi.
 */
#include "Bibliotheque.h"

#include <dlfcn.h>

Bibliotheque ouvreBibliotheque(const char* nom) {
  Bibliotheque b;
  void* h = dlopen(nom, RTLD_LAZY | RTLD_LOCAL);
  if (h == nullptr) {
    // dlerror may return null, which must not be appended to a string, hence the "?".
    const char* e = dlerror();
    b.pourquoi = std::string("impossible de charger la bibliothèque ") + nom + " (" + (e != nullptr ? e : "?") + ")";
    return b;
  }
  b.poignee = std::shared_ptr<void>(h, [](void* p) { dlclose(p); });
  return b;
}

void* trouveFonction(Bibliotheque& b, const char* nom, const char* fonction) {
  if (!b || !b.poignee) return nullptr;
  void* f = dlsym(b.poignee.get(), fonction);
  if (f == nullptr) b.pourquoi = std::string("la bibliothèque ") + nom + " n'a pas la fonction " + fonction;
  return f;
}
