#include "FichierResultats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "LigneLue.h"
#include "Systeme.h"
#include "Windows1252.h"

namespace {

constexpr std::size_t ligneMax = 4096;                // a trainer's line is about 200 bytes
constexpr std::size_t texteIgnoreMax = 300;           // what is kept of a skipped line
constexpr std::uint64_t tailleMax = 512ull << 20;     // larger is no results file
constexpr std::int64_t reculPermis = 86400;           // a clock set back: up to a day

constexpr std::string_view entete = "Résultat des tests";

// A line in UTF-8: kept when it is UTF-8 with at least one multi-byte
// character, read as Windows-1252 otherwise (what the trainer writes). The
// text is the line itself or the buffer.
std::string_view enUtf8(std::string_view octets, std::string& tampon) {
  const bool ascii = std::all_of(octets.begin(), octets.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || estUtf8(octets)) return octets;
  tampon.clear();
  ajouteDepuisWindows1252(octets, tampon);
  return tampon;
}

std::string enUtf8(std::string_view octets) {
  std::string tampon;
  return std::string(enUtf8(octets, tampon));
}

// The first characters of a UTF-8 text, never splitting one.
std::string debutDe(const std::string& texte) {
  if (texte.size() <= texteIgnoreMax) return texte;
  std::size_t fin = texteIgnoreMax;
  while (fin > 0 && (static_cast<unsigned char>(texte[fin]) & 0xC0) == 0x80) --fin;
  return texte.substr(0, fin) + "…";
}

std::size_t indexOrdre(OrdreDate o) {
  return static_cast<std::size_t>(std::find(ordresDate.begin(), ordresDate.end(), o) - ordresDate.begin());
}

// Lines whose date reads under the order and never goes back more than a day
// before the latest date read above it.
std::size_t lisiblesEnSuite(const std::vector<MorceauxDate>& dates, OrdreDate ordre, int anneeCourante) {
  std::size_t n = 0;
  std::int64_t plusTard = INT64_MIN;
  for (const auto& m : dates) {
    const auto d = lisDate(m, ordre, anneeCourante);
    if (!d) continue;
    const auto cle = d->cle();
    if (plusTard != INT64_MIN && cle < plusTard - reculPermis) continue;
    plusTard = std::max(plusTard, cle);
    ++n;
  }
  return n;
}

class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FichierLu litOctets(std::string_view octets, const OptionsLecture& options) {
  FichierLu lu;
  if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);

  // Each line is read as it comes, in a buffer used again for the next one;
  // a line's text is decoded once more only when it ends up skipped.
  struct Place {
    std::size_t debut, taille;
  };
  std::vector<SerieLue> candidates;  // every piece but the date and time
  std::vector<MorceauxDate> dates;
  std::vector<Place> places;
  candidates.reserve(octets.size() / 160 + 1);
  dates.reserve(candidates.capacity());
  places.reserve(candidates.capacity());
  std::string tampon;
  bool texte = false;
  std::size_t numero = 0;
  // The next CR and the next LF, each looked for again only once passed.
  const char* const base = octets.data();
  const auto prochain = [&](std::size_t depuis, char c) {
    const void* p = std::memchr(base + depuis, c, octets.size() - depuis);
    return p == nullptr ? octets.size() : static_cast<std::size_t>(static_cast<const char*>(p) - base);
  };
  std::size_t cr = prochain(0, '\r'), lf = prochain(0, '\n');
  for (std::size_t i = 0; i < octets.size();) {
    if (cr < i) cr = prochain(i, '\r');
    if (lf < i) lf = prochain(i, '\n');
    const std::size_t fin = std::min(cr, lf);
    const std::string_view brut = octets.substr(i, fin - i);
    i = fin + 1;  // past CR, LF, or the CR of CR LF
    if (fin < octets.size() && octets[fin] == '\r' && i < octets.size() && octets[i] == '\n') ++i;
    ++numero;

    if (brut.find_first_not_of(" \t") == std::string_view::npos) continue;  // blank lines carry nothing
    if (brut.size() > ligneMax) {
      texte = true;
      lu.ignorees.push_back({numero, debutDe(enUtf8(brut.substr(0, texteIgnoreMax + 4))), "ligne trop longue"});
      continue;
    }
    const std::string_view l = enUtf8(brut, tampon);
    if (numero == 1 && l.substr(0, entete.size()) == entete && l.find_first_not_of(" \t", entete.size()) == std::string_view::npos)
      continue;
    texte = true;
    const auto d = decoupeLigne(l);
    if (!d.pieces) {
      lu.ignorees.push_back({numero, debutDe(std::string(l)), std::string(d.raison)});
      continue;
    }
    const auto m = decoupeDate(d.pieces->dateHeure);
    if (!m) {
      lu.ignorees.push_back({numero, debutDe(std::string(l)), "date illisible"});
      continue;
    }
    const PiecesLigne& p = *d.pieces;
    SerieLue s;
    s.ligne = numero;
    s.exercice = p.exercice;
    s.niveau = p.niveau;
    s.questions = p.questions;
    s.justes = p.justes;
    s.fausses = p.fausses;
    s.abandons = p.abandons;
    s.rapidite = p.rapidite;
    s.note = p.note;
    candidates.push_back(s);
    dates.push_back(*m);
    places.push_back({static_cast<std::size_t>(brut.data() - octets.data()), brut.size()});
  }
  lu.vide = !texte;

  for (std::size_t o = 0; o < ordresDate.size(); ++o)
    lu.lisiblesParOrdre[o] = lisiblesEnSuite(dates, ordresDate[o], options.anneeCourante);
  if (options.ordreImpose) {
    lu.ordre = *options.ordreImpose;
    lu.ordreImpose = true;
  } else {
    // Most lines read in sequence; on a tie the user's own order, then this one's.
    lu.ordre = options.ordreLocal;
    for (OrdreDate o : {OrdreDate::jourMoisAnnee, OrdreDate::anneeMoisJour, OrdreDate::moisJourAnnee})
      if (lu.lisiblesParOrdre[indexOrdre(o)] > lu.lisiblesParOrdre[indexOrdre(lu.ordre)]) lu.ordre = o;
  }

  // The series whose date reads under the order, kept in place.
  std::size_t gardees = 0;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const auto d = lisDate(dates[k], lu.ordre, options.anneeCourante);
    if (!d) {
      const Place& p = places[k];
      lu.ignorees.push_back({candidates[k].ligne, debutDe(enUtf8(octets.substr(p.debut, p.taille))),
                             "date illisible en " + std::string(nomOrdre(lu.ordre))});
      continue;
    }
    if (d->heureIncertaine) ++lu.heuresIncertaines;
    candidates[k].quand = *d;
    if (gardees != k) candidates[gardees] = candidates[k];
    ++gardees;
  }
  candidates.resize(gardees);
  lu.series = std::move(candidates);
  std::sort(lu.ignorees.begin(), lu.ignorees.end(),
            [](const LigneIgnoree& a, const LigneIgnoree& b) { return a.numero < b.numero; });
  return lu;
}

FichierLu litFichier(const std::filesystem::path& chemin, const OptionsLecture& options) {
  FichierLu echec;
  const std::string nom = chemin.string();
  // Non-blocking: a named pipe or a device must not hold the program.
  const Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      echec.erreur = "Le fichier " + nom + " n'existe pas.";
    else
      echec.erreur = "Ne peut ouvrir le fichier " + nom + " (" + std::strerror(errno) + ").";
    return echec;
  }
  struct stat etat {};
  if (::fstat(fd.get(), &etat) != 0) {
    echec.erreur = "Ne peut lire le fichier " + nom + ".";
    return echec;
  }
  if (S_ISDIR(etat.st_mode)) {
    echec.erreur = nom + " est un dossier, pas un fichier de résultats.";
    return echec;
  }
  if (!S_ISREG(etat.st_mode)) {
    echec.erreur = nom + " n'est pas un fichier ordinaire.";
    return echec;
  }
  if (static_cast<std::uint64_t>(etat.st_size) > tailleMax) {
    echec.erreur = "Le fichier " + nom + " est trop grand pour un fichier de résultats.";
    return echec;
  }
  const auto taille = static_cast<std::size_t>(etat.st_size);
  const std::unique_ptr<char[]> octets(new char[taille + 1]);  // not cleared: every byte is read into
  std::size_t lus = 0;
  while (lus < taille) {
    const ssize_t n = ::read(fd.get(), octets.get() + lus, taille - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      echec.erreur = "Ne peut lire le fichier " + nom + " (" + std::strerror(errno) + ").";
      return echec;
    }
    if (n == 0) break;  // it shrank meanwhile
    lus += static_cast<std::size_t>(n);
  }
  const std::string_view vue(octets.get(), lus);
  FichierLu lu = litOctets(vue, options);
  // Bytes no text holds, and not one series: not a results file at all.
  if (lu.series.empty() && vue.find('\0') != std::string_view::npos) {
    echec.erreur = "Le fichier " + nom + " n'est pas un fichier de résultats (contenu binaire).";
    return echec;
  }
  return lu;
}

OptionsLecture optionsDuSysteme(Systeme& s) {
  OptionsLecture o;
  o.anneeCourante = s.heureLocale().annee;
  o.ordreLocal = ordreDuFormat(s.formats().formatDate);
  return o;
}
