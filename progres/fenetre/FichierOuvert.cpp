/*
 * Reduces a file to its inode, size and modification time, or size -1 when stat fails.
 */
#include "FichierOuvert.h"

#include <sys/stat.h>

FichierOuvert::Signature signatureDe(const std::filesystem::path& chemin) {
  struct stat e {};
  if (::stat(chemin.c_str(), &e) != 0) return {};
  return {e.st_ino, e.st_size, static_cast<std::int64_t>(e.st_mtim.tv_sec) * 1000000000 + e.st_mtim.tv_nsec};
}
