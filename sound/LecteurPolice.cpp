/*
 * Gives FluidSynth's default loader five file callbacks of our own. ouvre allocates an Ouvert,
 * which comes back as the handle in lis, place and position until ferme deletes it and so closes
 * the file. Positions are offsets in the view, not in the file.
 */
#include "LecteurPolice.h"

#include <cstdio>
#include <memory>

#include "FonctionsFluide.h"
#include "PoliceReduite.h"

namespace {
// An open file, its view and the position read next.
struct Ouvert {
  std::FILE* f = nullptr;
  VuePolice vue;
  std::uint64_t pos = 0;
  ~Ouvert() {
    if (f != nullptr) std::fclose(f);
  }
};

void* ouvre(const char* chemin) {
  auto o = std::make_unique<Ouvert>();
  o->f = std::fopen(chemin, "rb");
  if (o->f == nullptr) return nullptr;
  auto vue = vueReduite(o->f, banquePiano, programmePiano);
  o->vue = vue ? std::move(*vue) : vueEntiere(o->f);
  return o.release();
}

int lis(void* dest, fluid_long_long_t n, void* h) {
  auto* o = static_cast<Ouvert*>(h);
  // A negative count is refused before the cast would make it huge; a failed read returns before
  // pos is advanced.
  if (n < 0 || !o->vue.lis(o->f, o->pos, static_cast<unsigned char*>(dest), static_cast<std::uint64_t>(n))) {
    return FLUID_FAILED;
  }
  o->pos += static_cast<std::uint64_t>(n);
  return FLUID_OK;
}

int place(void* h, fluid_long_long_t decalage, int origine) {
  auto* o = static_cast<Ouvert*>(h);
  const auto taille = static_cast<fluid_long_long_t>(o->vue.taille());
  fluid_long_long_t base = 0;
  if (origine == SEEK_CUR) base = static_cast<fluid_long_long_t>(o->pos);
  if (origine == SEEK_END) base = taille;
  if (origine != SEEK_SET && origine != SEEK_CUR && origine != SEEK_END) return FLUID_FAILED;
  const fluid_long_long_t cible = base + decalage;
  // The end itself is allowed: in a view of 100 bytes, SEEK_END with -10 gives 90 and with 0 gives
  // 100, while 1 fails and pos stays.
  if (cible < 0 || cible > taille) return FLUID_FAILED;
  o->pos = static_cast<std::uint64_t>(cible);
  return FLUID_OK;
}

fluid_long_long_t position(void* h) { return static_cast<fluid_long_long_t>(static_cast<Ouvert*>(h)->pos); }

int ferme(void* h) {
  delete static_cast<Ouvert*>(h);
  return FLUID_OK;
}
}  // namespace

fluid_sfloader_t* nouveauLecteurPiano(fluid_settings_t* settings) {
  fluid_sfloader_t* l = fluide().new_fluid_defsfloader(settings);
  if (l == nullptr) return nullptr;
  if (fluide().fluid_sfloader_set_callbacks(l, &ouvre, &lis, &place, &position, &ferme) != FLUID_OK) {
    // No synthesiser owns the loader yet, so it is freed here.
    fluide().delete_fluid_sfloader(l);
    return nullptr;
  }
  return l;
}
