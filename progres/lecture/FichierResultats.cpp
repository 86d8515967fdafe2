#include "FichierResultats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "LigneLue.h"
#include "Systeme.h"
#include "Windows1252.h"

namespace {

constexpr std::size_t ligneMax = 4096;                // a trainer's line is about 200 bytes
constexpr std::size_t texteIgnoreMax = 300;           // what is kept of a skipped line
constexpr std::uint64_t tailleMax = 512ull << 20;     // larger is no results file
constexpr std::int64_t reculPermis = 86400;           // a clock set back: up to a day

// A line in UTF-8: kept when it is UTF-8 with at least one multi-byte
// character, read as Windows-1252 otherwise (what the trainer writes).
std::string enUtf8(std::string_view octets) {
  const bool ascii = std::all_of(octets.begin(), octets.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || estUtf8(octets)) return std::string(octets);
  return depuisWindows1252(octets);
}

// The first characters of a UTF-8 text, never splitting one.
std::string debutDe(const std::string& texte) {
  if (texte.size() <= texteIgnoreMax) return texte;
  std::size_t fin = texteIgnoreMax;
  while (fin > 0 && (static_cast<unsigned char>(texte[fin]) & 0xC0) == 0x80) --fin;
  return texte.substr(0, fin) + "…";
}

struct Candidate {
  std::size_t numero;
  PiecesLigne pieces;
  MorceauxDate morceaux;
};

std::size_t indexOrdre(OrdreDate o) {
  return static_cast<std::size_t>(std::find(ordresDate.begin(), ordresDate.end(), o) - ordresDate.begin());
}

// Lines whose date reads under the order and never goes back more than a day
// before the latest date read above it.
std::size_t lisiblesEnSuite(const std::vector<Candidate>& candidates, OrdreDate ordre, int anneeCourante) {
  std::size_t n = 0;
  std::int64_t plusTard = INT64_MIN;
  for (const auto& c : candidates) {
    const auto d = lisDate(c.morceaux, ordre, anneeCourante);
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

  // Every line in UTF-8, kept alive for the pieces that point into it.
  std::vector<std::string> lignes;
  for (std::size_t i = 0; i < octets.size();) {
    std::size_t fin = i;
    while (fin < octets.size() && octets[fin] != '\r' && octets[fin] != '\n') ++fin;
    lignes.push_back(fin - i > ligneMax ? std::string(octets.substr(i, fin - i)) : enUtf8(octets.substr(i, fin - i)));
    i = fin + 1;  // past CR, LF, or the CR of CR LF
    if (fin < octets.size() && octets[fin] == '\r' && i < octets.size() && octets[i] == '\n') ++i;
  }

  std::vector<Candidate> candidates;
  candidates.reserve(lignes.size());
  bool texte = false;
  for (std::size_t k = 0; k < lignes.size(); ++k) {
    const std::string& l = lignes[k];
    const std::size_t numero = k + 1;
    if (k == 0 && l.rfind("Résultat des tests", 0) == 0 &&
        l.find_first_not_of(" \t", sizeof "Résultat des tests" - 1) == std::string::npos)
      continue;
    if (l.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines carry nothing
    texte = true;
    if (l.size() > ligneMax) {
      lu.ignorees.push_back({numero, debutDe(enUtf8(std::string_view(l).substr(0, texteIgnoreMax + 4))), "ligne trop longue"});
      continue;
    }
    const auto d = decoupeLigne(l);
    if (!d.pieces) {
      lu.ignorees.push_back({numero, debutDe(l), std::string(d.raison)});
      continue;
    }
    const auto m = decoupeDate(d.pieces->dateHeure);
    if (!m) {
      lu.ignorees.push_back({numero, debutDe(l), "date illisible"});
      continue;
    }
    candidates.push_back({numero, *d.pieces, *m});
  }
  lu.vide = !texte;

  for (std::size_t o = 0; o < ordresDate.size(); ++o)
    lu.lisiblesParOrdre[o] = lisiblesEnSuite(candidates, ordresDate[o], options.anneeCourante);
  if (options.ordreImpose) {
    lu.ordre = *options.ordreImpose;
    lu.ordreImpose = true;
  } else {
    // Most lines read in sequence; on a tie the user's own order, then this one's.
    lu.ordre = options.ordreLocal;
    for (OrdreDate o : {OrdreDate::jourMoisAnnee, OrdreDate::anneeMoisJour, OrdreDate::moisJourAnnee})
      if (lu.lisiblesParOrdre[indexOrdre(o)] > lu.lisiblesParOrdre[indexOrdre(lu.ordre)]) lu.ordre = o;
  }

  lu.series.reserve(candidates.size());
  for (const auto& c : candidates) {
    const auto d = lisDate(c.morceaux, lu.ordre, options.anneeCourante);
    if (!d) {
      lu.ignorees.push_back({c.numero, debutDe(lignes[c.numero - 1]),
                             "date illisible en " + std::string(nomOrdre(lu.ordre))});
      continue;
    }
    SerieLue s;
    s.ligne = c.numero;
    s.quand = *d;
    s.exercice = c.pieces.exercice;
    s.niveau = c.pieces.niveau;
    s.questions = c.pieces.questions;
    s.justes = c.pieces.justes;
    s.fausses = c.pieces.fausses;
    s.abandons = c.pieces.abandons;
    s.rapidite = c.pieces.rapidite;
    s.note = c.pieces.note;
    if (d->heureIncertaine) ++lu.heuresIncertaines;
    lu.series.push_back(s);
  }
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
  std::string octets(static_cast<std::size_t>(etat.st_size), '\0');
  std::size_t lus = 0;
  while (lus < octets.size()) {
    const ssize_t n = ::read(fd.get(), octets.data() + lus, octets.size() - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      echec.erreur = "Ne peut lire le fichier " + nom + " (" + std::strerror(errno) + ").";
      return echec;
    }
    if (n == 0) break;  // it shrank meanwhile
    lus += static_cast<std::size_t>(n);
  }
  octets.resize(lus);
  FichierLu lu = litOctets(octets, options);
  // Bytes no text holds, and not one series: not a results file at all.
  if (lu.series.empty() && octets.find('\0') != std::string::npos) {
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
