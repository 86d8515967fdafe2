#pragma once
// Memory for the large arrays the journal's reading fills once (a million
// rows: tens of megabytes), taken straight from the system in 2 MB pages
// where it allows them. Each 4 KB page first written costs a trap to the
// system (a costly one on virtual machines), thousands of them for one such
// array; a 2 MB page is handed out in one. Pages never written still take no
// memory (2 MB at a time); smaller arrays come from the usual heap.
#include <cstddef>
#include <new>

// Room for `octets` (at least seuilPagesLarges), aligned for any type; nothing
// when the system has none. Given back with rendsPagesLarges and the same size.
void* prendsPagesLarges(std::size_t octets);
void rendsPagesLarges(void* p, std::size_t octets);
inline constexpr std::size_t seuilPagesLarges = std::size_t{4} << 20;

// An allocator for std::vector: the large blocks from prendsPagesLarges.
template <class T>
struct AllocateurPagesLarges {
  using value_type = T;
  AllocateurPagesLarges() = default;
  template <class U>
  AllocateurPagesLarges(const AllocateurPagesLarges<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t octets = n * sizeof(T);
    if (octets < seuilPagesLarges) return static_cast<T*>(::operator new(octets));
    void* p = prendsPagesLarges(octets);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t octets = n * sizeof(T);
    if (octets < seuilPagesLarges)
      ::operator delete(p);
    else
      rendsPagesLarges(p, octets);
  }
  template <class U>
  bool operator==(const AllocateurPagesLarges<U>&) const noexcept {
    return true;
  }
};
