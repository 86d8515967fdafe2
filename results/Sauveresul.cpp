#include "Sauveresul.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Journal.h"
#include "LigneResultat.h"
#include "Temporaires.h"
#include "TexteNombre.h"
#include "Verrou.h"
#include "Windows1252.h"

namespace fs = std::filesystem;

namespace {

// A file descriptor, closed when it goes out of scope.
class Descripteur {
 public:
  explicit Descripteur(int fd = -1) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  void remplace(int fd) {
    ferme();
    fd_ = fd;
  }
  int get() const { return fd_; }
  bool valide() const { return fd_ >= 0; }
  // Closes now and tells whether the close succeeded (it can report a late write error).
  bool ferme() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The temporary file of a rewrite: removed unless it has replaced the old file.
class FichierTemporaire {
 public:
  FichierTemporaire() = default;
  ~FichierTemporaire() {
    if (!chemin_.empty()) ::unlink(chemin_.c_str());
  }
  FichierTemporaire(const FichierTemporaire&) = delete;
  FichierTemporaire& operator=(const FichierTemporaire&) = delete;

  // Creates a new file beside `cible`, open for writing.
  bool cree(const fs::path& cible, mode_t mode) {
    for (int essai = 0; essai < 100; ++essai) {
      const fs::path chemin = cible.parent_path() / nomTemporaire(cible.filename().string(), ::getpid(), compteur_++);
      const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0) {
        fd_.remplace(fd);
        chemin_ = chemin;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  int fd() const { return fd_.get(); }
  bool ferme() { return fd_.ferme(); }
  const fs::path& chemin() const { return chemin_; }
  void garde() { chemin_.clear(); }  // it is the results file now

 private:
  static inline unsigned compteur_ = 0;
  Descripteur fd_;
  fs::path chemin_;
};

bool ecritTout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool litTout(int fd, std::size_t taille, std::string& octets) {
  octets.resize(taille + 1);  // one byte more shows a file that grew meanwhile
  std::size_t lus = 0;
  for (;;) {
    if (lus == octets.size()) octets.resize(octets.size() * 2);
    const ssize_t n = ::read(fd, octets.data() + lus, octets.size() - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  octets.resize(lus);
  return true;
}

// Whether every line already ends with CR LF, the last one included: then
// the bytes go back unchanged, without a copy.
bool finsDeLigneNormales(std::string_view brut) {
  if (brut.empty()) return true;
  if (brut.size() < 2 || brut.substr(brut.size() - 2) != "\r\n") return false;
  std::size_t cr = 0, lf = 0;
  for (const char* p = brut.data(); (p = static_cast<const char*>(std::memchr(p, '\r', brut.data() + brut.size() - p)));) {
    if (p + 1 == brut.data() + brut.size() || p[1] != '\n') return false;
    ++cr;
    p += 2;
  }
  for (const char* p = brut.data(); (p = static_cast<const char*>(std::memchr(p, '\n', brut.data() + brut.size() - p)));) {
    ++lf;
    ++p;
  }
  return cr == lf;  // every LF follows a CR
}

// The existing lines, their bytes untouched, each ended by CR LF: a line ends
// at CR LF, CR or LF, and a last line without an end is a line too.
std::string normalise(std::string_view brut) {
  std::string sortie;
  sortie.reserve(brut.size() + brut.size() / 32 + 2);
  for (std::size_t i = 0; i < brut.size(); ++i) {
    const char c = brut[i];
    if (c == '\r' || c == '\n') {
      sortie += "\r\n";
      if (c == '\r' && i + 1 < brut.size() && brut[i + 1] == '\n') ++i;
    } else {
      sortie += c;
    }
  }
  if (!brut.empty() && brut.back() != '\r' && brut.back() != '\n') sortie += "\r\n";
  return sortie;
}

// The file that holds the results: the target when the path is a symbolic link.
fs::path cibleDe(const fs::path& chemin) {
  fs::path p = chemin;
  std::error_code ec;
  for (int saut = 0; saut < 40 && fs::is_symlink(p, ec); ++saut) {
    const fs::path lien = fs::read_symlink(p, ec);
    if (ec) break;
    p = lien.is_absolute() ? lien : p.parent_path() / lien;
  }
  return p;
}

}  // namespace

std::optional<fs::path> dossierResultats(const char* home, const char* dossierDuCompte) {
  // Only an absolute folder: a relative one would put the file wherever the program was started.
  for (const char* base : {home, dossierDuCompte})
    if (base != nullptr && base[0] == '/') return fs::path(base) / "Solfegarium";
  return std::nullopt;
}

std::optional<fs::path> dossierResultats() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return dossierResultats(home, nullptr);
  passwd compte{};
  passwd* trouve = nullptr;
  std::string tampon(16384, '\0');
  if (::getpwuid_r(::getuid(), &compte, tampon.data(), tampon.size(), &trouve) != 0) trouve = nullptr;
  return dossierResultats(home, trouve != nullptr ? trouve->pw_dir : nullptr);
}

std::optional<std::string> Sauveresul(const EtatSerie& e, Systeme& s, const std::optional<fs::path>& leDossier,
                                      std::chrono::milliseconds attenteVerrou) {
  // Without a home folder the path is shown as the user knows it; nothing is written.
  if (!leDossier) {
    journal("ligne non écrite : ni HOME ni le compte de l'utilisateur ne donnent de dossier personnel");
    return "Ne peut créer le fichier ~/Solfegarium/Résultats.txt.";
  }
  const fs::path& dossier = *leDossier;
  std::error_code ec;
  const fs::path chemin = fs::absolute(dossier, ec) / "Résultats.txt";
  const std::string ouvrir = "Ne peut ouvrir le fichier " + chemin.string() + ".";
  const std::string creer = "Ne peut créer le fichier " + chemin.string() + ".";
  const std::string ecriture = "Erreur d'écriture dans le flux.";

  // The folder, created when missing, is locked for the whole read-and-replace,
  // so a line another copy of the program adds meanwhile is not lost.
  fs::create_directory(dossier, ec);
  const Descripteur dossierFd(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dossierFd.valide()) return creer;
  if (const auto echec = verrouille(dossierFd.get(), attenteVerrou)) {
    journal(chemin.string() + " : ligne non écrite, " + *echec);
    return ouvrir;
  }

  const fs::path cible = cibleDe(chemin);
  // Temporary files of copies killed mid-write: only the lock's holder writes
  // one, so with the lock held, any left in the folder is debris.
  const bool cibleIci = fs::equivalent(cible.parent_path(), dossier, ec);
  if (const int n = retireDebris(dossierFd.get(), {"Résultats.txt", cibleIci ? cible.filename().native() : ""}); n > 0)
    journal(texteEntier(n) + " fichier(s) temporaire(s) d'une écriture interrompue retiré(s) de " + dossier.string());
  std::string contenu;
  struct stat ancien {};
  bool existe = false;
  {
    const Descripteur lecture(::open(cible.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!lecture.valide() && errno != ENOENT) return ouvrir;
    if (lecture.valide()) {
      existe = true;
      if (::fstat(lecture.get(), &ancien) != 0) return ouvrir;
      if (!S_ISREG(ancien.st_mode)) return creer;
      // A file with no write permission at all is read-only for everyone,
      // root included (root's open for writing would succeed).
      if ((ancien.st_mode & 0222) == 0) return creer;
      // A file that cannot be written over is refused before anything is written.
      if (!Descripteur(::open(cible.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK)).valide()) return creer;
      if (!litTout(lecture.get(), static_cast<std::size_t>(ancien.st_size), contenu)) return ouvrir;
      if (!finsDeLigneNormales(contenu)) contenu = normalise(contenu);
    }
  }
  std::string ajout = existe ? "" : versWindows1252("Résultat des tests") + "\r\n";
  // The date and time of the line are read once the file has been read.
  ajout += versWindows1252(ligneResultat(e, s.heureLocale(), s.formats()));
  ajout += "\r\n";

  // The new content goes to a temporary file beside the old one, reaches the
  // disk, then replaces it in one step: a failure at any point leaves the old
  // file exactly as it was.
  FichierTemporaire temp;
  if (!temp.cree(cible, existe ? 0600 : 0666)) return creer;
  if (existe) {
    if (::fchown(temp.fd(), ancien.st_uid, ancien.st_gid) != 0) {
      // Only root may give the file away; another owner keeps its rights through the mode.
    }
    if (::fchmod(temp.fd(), ancien.st_mode & 07777) != 0) return creer;
  }
  if (!ecritTout(temp.fd(), contenu) || !ecritTout(temp.fd(), ajout) || ::fsync(temp.fd()) != 0 || !temp.ferme()) return ecriture;
  if (::rename(temp.chemin().c_str(), cible.c_str()) != 0) return creer;
  temp.garde();
  const Descripteur dossierCible(::open(cible.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dossierCible.valide()) ::fsync(dossierCible.get());  // the rename itself reaches the disk
  return std::nullopt;
}
