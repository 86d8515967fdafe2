#include "FichierResultats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

#include "Echappe.h"
#include "ErreurSysteme.h"
#include "LigneLue.h"
#include "Systeme.h"
#include "Windows1252.h"

namespace {

constexpr std::size_t ligneMax = 4096;             // a trainer's line is about 200 bytes
constexpr std::size_t texteIgnoreMax = 300;        // what is kept of a skipped line
constexpr std::size_t tailleTampon = 256 * 1024;   // the file is read in pieces of this size
constexpr std::uint64_t tailleMax = 512ull << 20;  // larger is no results file
constexpr std::int64_t reculPermis = 86400;        // a clock set back: up to a day

constexpr std::string_view entete = "Résultat des tests";
constexpr std::string_view bom = "\xEF\xBB\xBF";

// A line in UTF-8: kept when it is UTF-8 (plain ASCII included), read as
// Windows-1252 otherwise (what the trainer writes). The text is the line
// itself or the buffer.
std::string_view enUtf8(std::string_view octets, std::string& tampon) {
  if (estUtf8(octets)) return octets;
  tampon.clear();
  ajouteDepuisWindows1252(octets, tampon);
  return tampon;
}

// The first characters of a line in UTF-8, never splitting one.
std::string debutDe(std::string_view octets) {
  std::string tampon;
  const std::string_view texte = enUtf8(octets.substr(0, texteIgnoreMax + 4), tampon);
  if (texte.size() <= texteIgnoreMax && octets.size() <= texteIgnoreMax + 4) return echappe(texte);
  std::size_t fin = std::min(texte.size(), texteIgnoreMax);
  while (fin > 0 && fin < texte.size() && (static_cast<unsigned char>(texte[fin]) & 0xC0) == 0x80) --fin;
  return echappe(texte.substr(0, fin)) + "…";
}

std::string raisonAnnee(int anneeCourante) {
  return "année hors de " + std::to_string(premiereAnnee) + " à " + std::to_string(anneeCourante + 1);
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
    if (!d || !anneePlausible(d->annee, anneeCourante)) continue;
    const auto cle = d->cle();
    if (plusTard != INT64_MIN && cle < plusTard - reculPermis) continue;
    plusTard = std::max(plusTard, cle);
    ++n;
  }
  return n;
}

// Cuts bytes into lines (CR LF, LF or CR), piece by piece: a line that
// straddles two pieces is handed over whole, and a line too long for the
// reader's buffer only once, cut.
class Decoupeur {
 public:
  using Ligne = std::function<void(std::string_view brut, std::size_t position, std::size_t numero)>;
  explicit Decoupeur(Ligne ligne) : ligne_(std::move(ligne)) {}

  // Hands over the lines ended in `donnees` (all of them when `fin`); returns
  // how many bytes were used: the rest begins a line that is not ended yet.
  std::size_t donne(std::string_view donnees, bool fin) {
    std::size_t i = 0;
    if (premier_ && (donnees.size() >= bom.size() || fin)) {
      premier_ = false;
      if (donnees.substr(0, bom.size()) == bom) i = bom.size();
    } else if (premier_) {
      return 0;
    }
    while (i < donnees.size()) {
      std::size_t t = i;
      const char* p = static_cast<const char*>(std::memchr(donnees.data() + i, '\n', donnees.size() - i));
      const std::size_t lf = p == nullptr ? donnees.size() : static_cast<std::size_t>(p - donnees.data());
      const void* q = std::memchr(donnees.data() + i, '\r', lf - i);
      t = q == nullptr ? lf : static_cast<std::size_t>(static_cast<const char*>(q) - donnees.data());
      if (t == donnees.size() && !fin) break;  // not ended yet
      if (t + 1 == donnees.size() && donnees[t] == '\r' && !fin) break;  // its LF may follow
      if (saute_)
        saute_ = false;
      else
        ligne_(donnees.substr(i, t - i), position_ + i, ++numero_);
      i = t + 1;
      if (t < donnees.size() && donnees[t] == '\r' && i < donnees.size() && donnees[i] == '\n') ++i;
    }
    position_ += i;
    return i;
  }

  // The buffer is full and holds no line end: the line is handed over as it
  // is so far, and the rest of it is skipped.
  void tropLongue(std::string_view debut) {
    if (!saute_) ligne_(debut, position_, ++numero_);  // once, however many buffers it fills
    position_ += debut.size();
    saute_ = true;
  }

 private:
  Ligne ligne_;
  std::size_t position_ = 0;  // in the file, of the first byte of the next piece
  std::size_t numero_ = 0;
  bool premier_ = true;
  bool saute_ = false;
};

// What the lines add up to, one line after the other.
class Lecteur {
 public:
  void ligne(std::string_view brut, std::size_t position, std::size_t numero) {
    if (brut.find_first_not_of(" \t") == std::string_view::npos) return;  // blank lines carry nothing
    if (brut.size() > ligneMax) {
      texte_ = true;
      lu_.ignorees.push_back({numero, debutDe(brut), "ligne trop longue"});
      return;
    }
    const std::string_view l = enUtf8(brut, tampon_);
    if (numero == 1 && l.substr(0, entete.size()) == entete &&
        l.find_first_not_of(" \t", entete.size()) == std::string_view::npos)
      return;
    texte_ = true;
    const auto d = decoupeLigne(l);
    if (!d.pieces) {
      lu_.ignorees.push_back({numero, debutDe(brut), std::string(d.raison)});
      return;
    }
    const auto m = decoupeDate(d.pieces->dateHeure);
    if (!m) {
      lu_.ignorees.push_back({numero, debutDe(brut), "date illisible"});
      return;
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
    candidates_.push_back(s);
    dates_.push_back(*m);
    places_.push_back({position, brut.size()});
  }

  // The order of the dates decided, the series that read under it. `relit`
  // gives back the bytes of a line, for the few skipped at this point.
  FichierLu termine(const OptionsLecture& options,
                    const std::function<std::string(std::size_t position, std::size_t taille)>& relit) {
    lu_.vide = !texte_;
    for (std::size_t o = 0; o < ordresDate.size(); ++o)
      lu_.lisiblesParOrdre[o] = lisiblesEnSuite(dates_, ordresDate[o], options.anneeCourante);
    if (options.ordreImpose) {
      lu_.ordre = *options.ordreImpose;
      lu_.ordreImpose = true;
    } else {
      lu_.ordre = ordreDesDates(options);
    }
    // The series whose date reads under the order, kept in place.
    std::size_t gardees = 0;
    for (std::size_t k = 0; k < candidates_.size(); ++k) {
      const auto d = lisDate(dates_[k], lu_.ordre, options.anneeCourante);
      if (!d || !anneePlausible(d->annee, options.anneeCourante)) {
        lu_.ignorees.push_back({candidates_[k].ligne, debutDe(relit(places_[k].position, places_[k].taille)),
                                d ? raisonAnnee(options.anneeCourante)
                                  : "date illisible en " + std::string(nomOrdre(lu_.ordre))});
        continue;
      }
      if (d->heureIncertaine) ++lu_.heuresIncertaines;
      candidates_[k].quand = *d;
      if (gardees != k) candidates_[gardees] = candidates_[k];
      ++gardees;
    }
    candidates_.resize(gardees);
    lu_.series = std::move(candidates_);
    std::sort(lu_.ignorees.begin(), lu_.ignorees.end(),
              [](const LigneIgnoree& a, const LigneIgnoree& b) { return a.numero < b.numero; });
    return std::move(lu_);
  }

  // The order under which most lines read in sequence; among orders tied
  // for most, the first one the options' rules name (see OptionsLecture).
  OrdreDate ordreDesDates(const OptionsLecture& options) const {
    std::size_t plus = 0;
    for (std::size_t n : lu_.lisiblesParOrdre) plus = std::max(plus, n);
    const auto enTete = [&](OrdreDate o) { return lu_.lisiblesParOrdre[indexOrdre(o)] == plus; };
    std::size_t jourDabord = 0;
    for (const auto& m : dates_) jourDabord += m.ecritureJourDabord ? 1 : 0;
    if (2 * jourDabord > dates_.size() && enTete(OrdreDate::jourMoisAnnee)) return OrdreDate::jourMoisAnnee;
    for (const auto& o : {options.ordreMachine, options.ordreRegion})
      if (o && enTete(*o)) return *o;
    for (OrdreDate o : {OrdreDate::jourMoisAnnee, OrdreDate::anneeMoisJour, OrdreDate::moisJourAnnee})
      if (enTete(o)) return o;
    return OrdreDate::jourMoisAnnee;
  }

  void reserve(std::size_t octets) {
    const std::size_t lignes = octets / 160 + 1;
    candidates_.reserve(lignes);
    dates_.reserve(lignes);
    places_.reserve(lignes);
  }

 private:
  struct Place {
    std::size_t position, taille;
  };
  FichierLu lu_;
  std::vector<SerieLue> candidates_;  // every piece but the date and time
  std::vector<MorceauxDate> dates_;
  std::vector<Place> places_;
  std::string tampon_;  // the line in UTF-8, used again for every line
  bool texte_ = false;
};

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
  Lecteur lecteur;
  lecteur.reserve(octets.size());
  Decoupeur decoupeur([&](std::string_view l, std::size_t position, std::size_t numero) {
    lecteur.ligne(l, position, numero);
  });
  decoupeur.donne(octets, true);
  return lecteur.termine(options, [&](std::size_t position, std::size_t taille) {
    return std::string(octets.substr(position, taille));
  });
}

FichierLu litFichier(const std::filesystem::path& chemin, const OptionsLecture& options) {
  FichierLu echec;
  const std::string nom = echappe(chemin.string());  // a name can hold anything but a slash and NUL
  // Non-blocking: a named pipe or a device must not hold the program.
  const Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    const int numero = errno;  // before any allocation of the message
    if (numero == ENOENT || numero == ENOTDIR)
      echec.erreur = "Le fichier " + nom + " n'existe pas.";
    else
      echec.erreur = "Ne peut ouvrir le fichier " + nom + " (" + texteErreurSysteme(numero) + ").";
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

  // Read in pieces through one buffer: the bytes stay in the processor's
  // cache and no memory the size of the file is taken.
  Lecteur lecteur;
  lecteur.reserve(static_cast<std::size_t>(etat.st_size));
  Decoupeur decoupeur([&](std::string_view l, std::size_t position, std::size_t numero) {
    lecteur.ligne(l, position, numero);
  });
  std::string tampon(tailleTampon, '\0');
  std::size_t garde = 0;  // bytes of a line not ended yet, at the start of the buffer
  bool binaire = false;
  for (;;) {
    const ssize_t n = ::read(fd.get(), tampon.data() + garde, tampon.size() - garde);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int numero = errno;
      echec.erreur = "Ne peut lire le fichier " + nom + " (" + texteErreurSysteme(numero) + ").";
      return echec;
    }
    const auto lus = static_cast<std::size_t>(n);
    binaire = binaire || std::memchr(tampon.data() + garde, '\0', lus) != nullptr;
    const std::size_t disponibles = garde + lus;
    const bool fin = lus == 0;
    const std::size_t pris = decoupeur.donne(std::string_view(tampon.data(), disponibles), fin);
    if (fin) break;
    if (pris == 0 && disponibles == tampon.size()) {
      decoupeur.tropLongue(std::string_view(tampon.data(), disponibles));
      garde = 0;
      continue;
    }
    garde = disponibles - pris;
    std::memmove(tampon.data(), tampon.data() + pris, garde);
  }
  FichierLu lu = lecteur.termine(options, [&](std::size_t position, std::size_t taille) {
    std::string octets(taille, '\0');
    const ssize_t n = ::pread(fd.get(), octets.data(), taille, static_cast<off_t>(position));
    octets.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return octets;
  });
  // Bytes no text holds, and not one series: not a results file at all.
  if (lu.series.empty() && binaire) {
    echec.erreur = "Le fichier " + nom + " n'est pas un fichier de résultats (contenu binaire).";
    return echec;
  }
  return lu;
}

OptionsLecture optionsDuSysteme(Systeme& s, std::optional<OrdreDate> ordreRegion) {
  OptionsLecture o;
  o.anneeCourante = s.heureLocale().annee;
  o.ordreMachine = ordreDuFormat(s.formats().formatDate);
  o.ordreRegion = ordreRegion;
  return o;
}
