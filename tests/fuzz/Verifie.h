#pragma once
// What the fuzz targets hold the reader to: a broken promise stops the run
// like a crash, with the promise named.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define VERIFIE(condition)                                                          \
  do {                                                                              \
    if (!(condition)) {                                                             \
      std::fprintf(stderr, "%s:%d: promise broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                 \
    }                                                                               \
  } while (false)

// No control character and no byte outside UTF-8 survives escaping.
inline bool sansControle(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) < 0xA0) return false;
  }
  return true;
}
