/*
 * Classifies a path by its size and leading bytes. lisEnteteJournal settles open failures and
 * anything but a regular file itself, then hands up to 100 bytes to natureDesOctets, which
 * extracts the facts that regleEntete judges. The accepte functions turn the resulting nature into
 * a yes or no.
 */
#include "EnteteJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {
// The explicit length keeps the zero byte that ends the header string.
constexpr std::string_view magie("SQLite format 3\0", 16);

std::uint32_t grandBoutiste(std::string_view o, std::size_t i) {
  // Through unsigned char, since a signed char of 0x80 or more would spread its sign over the
  // higher bytes. 00 00 00 02 gives 2.
  return (std::uint32_t{static_cast<unsigned char>(o[i])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(o[i + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(o[i + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(o[i + 3])};
}
}  // namespace

bool debutSQLite(std::string_view debut) { return debut.substr(0, magie.size()) == magie; }

EnteteJournal regleEntete(const FaitsJournal& f, std::uint32_t courante) {
  // Tested first: an empty file has no header either and would otherwise come out as etranger.
  if (f.taille == 0) return {NatureJournal::vide, 0, {}};
  if (!f.sqlite) return {NatureJournal::etranger, 0, "ce n'est pas une base SQLite"};
  if (f.id != idApplicationJournal) return {NatureJournal::etranger, f.version, "une base SQLite d'un autre programme"};
  if (f.version > courante)
    return {NatureJournal::futur, f.version,
            "écrit par une version plus récente du programme (schéma " + std::to_string(f.version) + ")"};
  // Must precede the last line, which would take 0 for an older version.
  if (f.version == 0) return {NatureJournal::etranger, 0, "base marquée sans schéma"};
  return {f.version == courante ? NatureJournal::courant : NatureJournal::ancien, f.version, {}};
}

bool accepteEcriture(NatureJournal n) {
  return n == NatureJournal::absent || n == NatureJournal::vide || n == NatureJournal::courant ||
         n == NatureJournal::ancien;
}

bool accepteLecture(NatureJournal n) { return accepteEcriture(n); }

EnteteJournal natureDesOctets(std::string_view debut, std::uint64_t taille) {
  FaitsJournal f;
  f.taille = taille;
  // The size test also keeps the reads at 60 and 68 within the bytes.
  f.sqlite = debut.size() >= 100 && debutSQLite(debut);
  if (f.sqlite) {
    f.version = grandBoutiste(debut, 60);
    f.id = grandBoutiste(debut, 68);
  }
  return regleEntete(f);
}

EnteteJournal lisEnteteJournal(const std::filesystem::path& chemin) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; fstat then rules it out.
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return {NatureJournal::absent, 0, {}};
    return {NatureJournal::illisible, 0, std::strerror(errno)};
  }
  struct stat st {};
  EnteteJournal resultat;
  if (::fstat(fd, &st) != 0) {
    resultat = {NatureJournal::illisible, 0, std::strerror(errno)};
  } else if (!S_ISREG(st.st_mode)) {
    resultat = {NatureJournal::etranger, 0, "ce n'est pas un fichier ordinaire"};
  } else {
    char tampon[100];
    std::size_t lus = 0;
    // A read may return fewer bytes than asked, so it repeats until 100 or the end.
    while (lus < sizeof tampon) {
      const ssize_t n = ::read(fd, tampon + lus, sizeof tampon - lus);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      lus += static_cast<std::size_t>(n);
    }
    resultat = natureDesOctets(std::string_view(tampon, lus), static_cast<std::uint64_t>(st.st_size));
  }
  ::close(fd);
  return resultat;
}
