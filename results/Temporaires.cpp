#include "Temporaires.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "TexteNombre.h"

namespace {

// A run of one or more ASCII digits at the start of `s`, removed from it.
bool prendChiffres(std::string_view& s) {
  const auto n = std::find_if(s.begin(), s.end(), [](char c) { return c < '0' || c > '9'; }) - s.begin();
  if (n == 0) return false;
  s.remove_prefix(static_cast<std::size_t>(n));
  return true;
}

bool prend(std::string_view& s, std::string_view debut) {
  if (!s.starts_with(debut)) return false;
  s.remove_prefix(debut.size());
  return true;
}

// A folder listing, closed when it goes out of scope.
struct Liste {
  DIR* d;
  ~Liste() {
    if (d != nullptr) ::closedir(d);
  }
};

}  // namespace

std::string nomTemporaire(std::string_view nom, long pid, unsigned numero) {
  std::string r = ".";
  r += nom;
  r += "." + texteEntier(pid) + "." + texteEntier(numero) + ".tmp";
  return r;
}

bool estNomTemporaire(std::string_view candidat, std::string_view nom) {
  return !nom.empty() && prend(candidat, ".") && prend(candidat, nom) && prend(candidat, ".") && prendChiffres(candidat) &&
         prend(candidat, ".") && prendChiffres(candidat) && candidat == ".tmp";
}

int retireDebris(int dossierFd, std::initializer_list<std::string_view> noms) {
  // The listing gets a descriptor of its own: closing it leaves the caller's (and its lock) alone.
  const int fd = ::openat(dossierFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const Liste liste{::fdopendir(fd)};
  if (liste.d == nullptr) {
    ::close(fd);
    return 0;
  }
  int retires = 0;
  while (const dirent* entree = ::readdir(liste.d)) {
    const std::string_view candidat = entree->d_name;
    if (std::none_of(noms.begin(), noms.end(), [&](std::string_view nom) { return estNomTemporaire(candidat, nom); }))
      continue;
    struct stat st {};
    if (::fstatat(dossierFd, entree->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dossierFd, entree->d_name, 0) == 0) ++retires;
  }
  return retires;
}
