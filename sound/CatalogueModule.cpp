// The back ends as the installed program finds them: one entry that, the
// first time it is asked whether a device is there (on the output's worker,
// while the window is built), loads the sound module installed with the
// program, then tries the module's own entries in order. The sound libraries
// (FluidSynth and the ones it needs, RtMidi, ALSA: some forty) thus load off
// the start's critical path.
//
// The module's place is fixed relative to the program (../DOSSIER_MODULE_SON
// from the folder of /proc/self/exe: /usr/lib/x86_64-linux-gnu/tonalites/
// once installed, the same folder of the build tree before), never taken
// from the environment. It is
// never unloaded: threads it started (an audio driver, an output that hangs)
// may still run its code until the program ends.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "CatalogueModule.h"

#include "Diagnostic.h"
#include "Journal.h"
#include "Moteurs.h"
#include "Systeme.h"

std::string cheminModule() {
  std::error_code e;
  const auto programme = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return {};
  return (programme.parent_path() / ".." / DOSSIER_MODULE_SON / "tonalites-son.so").lexically_normal().string();
}

namespace {
// The module calls back into the program: its clock, stderr's journal and
// the output's diagnostics. The linker keeps in an executable only the code
// it sees used, so these are named here, where the module is loaded.
[[gnu::used]] const void* const appelsDuModule[] = {
    reinterpret_cast<const void*>(&systeme), reinterpret_cast<const void*>(&journal),
    reinterpret_cast<const void*>(&diagnosticEnCours), reinterpret_cast<const void*>(&messageBibliotheque)};

class PeripheriqueModule : public Peripherique {
 public:
  explicit PeripheriqueModule(std::string chemin) : chemin_(std::move(chemin)) {}
  const char* nom() const override { return choisi_ != nullptr ? choisi_->nom() : "module son"; }

  bool present() override {
    if (!charge_) {
      charge_ = true;
      charge();
    }
    for (auto& p : moteurs_) {
      if (Diagnostic* d = diagnosticEnCours()) d->etape(p->nom());
      // An entry that fails to look (out of memory) counts as absent, as in the list.
      try {
        if (p->present()) {
          choisi_ = p.get();
          return true;
        }
      } catch (...) {
      }
    }
    return false;
  }

  std::unique_ptr<Instrument> ouvre() override { return choisi_ != nullptr ? choisi_->ouvre() : nullptr; }

 private:
  void charge() {
    Diagnostic* d = diagnosticEnCours();
    const std::string etape = "module son " + (chemin_.empty() ? std::string("(introuvable)") : chemin_);
    if (d != nullptr) d->etape(etape);
    void* module = chemin_.empty() ? nullptr : dlopen(chemin_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      if (d != nullptr) {
        // dlerror() names the file again: "<path>: why".
        std::string raison = chemin_.empty() ? "chemin du programme inconnu" : dlerror();
        if (raison.rfind(chemin_ + ": ", 0) == 0 && !chemin_.empty()) raison.erase(0, chemin_.size() + 2);
        d->echec(etape, raison);
      }
      return;
    }
    auto entree = reinterpret_cast<decltype(&tonalites_peripheriques)>(dlsym(module, "tonalites_peripheriques"));
    if (entree == nullptr) {
      if (d != nullptr) d->echec(etape, "point d'entrée absent");
      return;
    }
    entree(&moteurs_);
  }

  std::string chemin_;
  bool charge_ = false;
  ListePeripheriques moteurs_;
  Peripherique* choisi_ = nullptr;
};
}  // namespace

std::unique_ptr<Peripherique> peripheriqueModule(std::string chemin) {
  return std::make_unique<PeripheriqueModule>(std::move(chemin));
}

ListePeripheriques catalogueSon() {
  ListePeripheriques l;
  l.push_back(peripheriqueModule(cheminModule()));
  return l;
}
