#include "PagesLarges.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr std::size_t grandePage = std::size_t{2} << 20;

std::size_t arrondi(std::size_t octets) { return (octets + grandePage - 1) / grandePage * grandePage; }
}  // namespace

void* prendsPagesLarges(std::size_t octets) {
  // One large page more, to start the block on a large page's boundary; the
  // slack before and after is given back at once.
  const std::size_t taille = arrondi(octets), reserve = taille + grandePage;
  void* p = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto debut = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligne = (debut + grandePage - 1) & ~std::uintptr_t{grandePage - 1};
  if (aligne > debut) munmap(p, aligne - debut);
  if (const std::uintptr_t fin = aligne + taille; fin < debut + reserve)
    munmap(reinterpret_cast<void*>(fin), debut + reserve - fin);
  // Only a hint: without large pages (a system that has them off) the block works as well.
  madvise(reinterpret_cast<void*>(aligne), taille, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligne);
}

void rendsPagesLarges(void* p, std::size_t octets) {
  if (p != nullptr) munmap(p, arrondi(octets));
}
