#include "TranchesJournal.h"

#include <condition_variable>
#include <deque>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "BaseSQLite.h"
#include "Calendrier.h"
#include "LectureGroupee.h"

namespace fs = std::filesystem;

namespace {
// A row's values, each taken once from the statement: every sqlite3_column_*
// call goes through the statement's checks again, and a row has nine. The
// values are read with sqlite3_value_*, which convert them exactly as the
// sqlite3_column_* of the same name would; they live until the next step, on
// this reader's own connection.
struct ValeursLigne {
  explicit ValeursLigne(sqlite3_stmt* s) {
    for (int i = 0; i < colonnes; ++i) v[i] = sqlite3_column_value(s, i);
  }
  std::string_view texte(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[i]));
    return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v[i])));
  }
  long long entier(int i) const { return sqlite3_value_int64(v[i]); }
  bool nul(int i) const { return sqlite3_value_type(v[i]) == SQLITE_NULL; }

  static constexpr int colonnes = 9;  // as the query below selects them
  sqlite3_value* v[colonnes];
};

bool dans(long long v, long long min, long long max) { return v >= min && v <= max; }

// One row as the reader keeps it; nothing when a value does not read.
std::optional<ReponseLue> ligneLue(const ValeursLigne& s) {
  const auto date = lisDateDecalee(s.texte(8));
  const auto genre = evenementNomme(s.texte(5));
  const long long question = s.entier(1), exercice = s.entier(2), niveau = s.entier(3), demande = s.entier(4),
                  repondu = s.entier(6), temps = s.entier(7);
  if (!date || !genre || !dans(question, 1, 32767) || !dans(exercice, 1, 6) || !dans(niveau, 1, 2) ||
      !dans(demande, 1, 24) || !dans(repondu, 0, 24) || !dans(temps, 0, INT32_MAX))
    return std::nullopt;
  ReponseLue l;
  l.date = date->secondesLocales();
  l.decalage = static_cast<std::int16_t>(date->decalageMinutes);
  l.question = static_cast<std::int16_t>(question);
  l.exercice = static_cast<std::uint8_t>(exercice) & 0xFu;
  l.niveau = static_cast<std::uint8_t>(niveau) & 0xFu;
  l.demande = static_cast<std::int8_t>(demande);
  l.repondu = static_cast<std::int8_t>(repondu);
  l.genre = *genre;
  // A NULL reads as 0: only then is its type asked.
  l.tempsMs = temps == 0 && s.nul(7) ? -1 : static_cast<std::int32_t>(temps);
  return l;
}

// One reader's connection and its query, opened with its first part.
class Lecteur {
 public:
  explicit Lecteur(const fs::path& fichier) : fichier_(fichier) {}

  // `lignes`: an emptied part's rows, whose memory the new part reuses.
  TrancheJournal lis(std::int64_t debut, std::int64_t fin, const std::atomic<bool>* annule,
                     std::vector<ReponseLue> lignes = {}) {
    TrancheJournal t;
    t.lignes = std::move(lignes);
    t.lignes.clear();
    t.lignes.reserve(static_cast<std::size_t>(fin - debut));
    if (!ouvre()) {
      t.erreur = base_.erreur();
      return t;
    }
    sqlite3_stmt* s = requete_->get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, debut);
    sqlite3_bind_int64(s, 2, fin);
    std::unordered_map<std::string, std::int32_t> indices;
    std::string derniere;
    std::int32_t derniereIndice = -1;
    int rc;
    for (std::uint32_t n = 1; (rc = sqlite3_step(s)) == SQLITE_ROW; ++n) {
      if (annule != nullptr && n % 4096 == 0 && annule->load(std::memory_order_relaxed)) {
        t.abandonnee = true;
        break;
      }
      const ValeursLigne valeurs(s);
      auto l = ligneLue(valeurs);
      if (!l) {
        ++t.ignorees;
        continue;
      }
      const std::string_view serie = valeurs.texte(0);
      if (serie != derniere) {  // the events of a series mostly follow each other
        derniere = serie;
        const auto [it, nouvelle] = indices.try_emplace(derniere, static_cast<std::int32_t>(t.series.size()));
        if (nouvelle) t.series.push_back(derniere);
        derniereIndice = it->second;
      }
      l->serie = derniereIndice;
      t.lignes.push_back(*l);
    }
    if (!t.abandonnee && rc != SQLITE_DONE) t.erreur = sqlite3_errmsg(base_.get());
    sqlite3_reset(s);  // ends the read
    return t;
  }

 private:
  bool ouvre() {
    if (requete_) return static_cast<bool>(*requete_);
    // Read in order: in blocks of several pages per system call.
    if (!base_.ouvre(fichier_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfsLectureGroupee())) return false;
    sqlite3_busy_timeout(base_.get(), 1000);
    base_.execute("PRAGMA cache_size = -512");  // read once, in order: a small cache is enough
    requete_.emplace(base_,
                     "SELECT serie, question, exercice, niveau, ton_demande, evenement, ton_repondu, temps_ms, date"
                     " FROM reponse WHERE id > ? AND id <= ? ORDER BY id");
    return static_cast<bool>(*requete_);
  }

  fs::path fichier_;
  BaseSQLite base_;
  std::optional<Requete> requete_;  // after base_: finalised first
};

// The parts, the readers that take them in order, and the parts read waiting for the caller.
class Atelier {
 public:
  Atelier(const fs::path& fichier, std::int64_t debut, std::int64_t taille, std::size_t parts, std::int64_t fin,
          const std::atomic<bool>* annule)
      : fichier_(fichier), debut_(debut), taille_(taille), fin_(fin), parts_(parts), annule_(annule) {}
  ~Atelier() { arrete(); }
  Atelier(const Atelier&) = delete;
  Atelier& operator=(const Atelier&) = delete;

  // Starts up to n readers; how many started (a thread that cannot be had is done without).
  std::size_t demarre(unsigned n) {
    fenetre_ = std::size_t{n} + 1;
    for (unsigned i = 0; i < n; ++i) try {
        fils_.emplace_back([this] { boucle(); });
      } catch (const std::system_error&) {
        break;
      }
    return fils_.size();
  }

  // The part k (taken in order 0, 1, …), once read.
  TrancheJournal prends(std::size_t k) {
    std::unique_lock verrou(mutex_);
    change_.wait(verrou, [&] { return k - premiere_ < pretes_.size() && pretes_[k - premiere_].has_value(); });
    TrancheJournal t = std::move(*pretes_[k - premiere_]);
    pretes_.pop_front();
    ++premiere_;
    change_.notify_all();  // room in the window
    return t;
  }

  // A part's rows once the caller is done with them: the next part read fills
  // the same memory rather than pages the system must hand out again.
  void rends(std::vector<ReponseLue> lignes) {
    const std::lock_guard verrou(mutex_);
    libres_.push_back(std::move(lignes));
  }

  void arrete() {
    {
      const std::lock_guard verrou(mutex_);
      arret_ = true;
    }
    change_.notify_all();
    for (std::thread& f : fils_) f.join();
    fils_.clear();
  }

 private:
  void boucle() {
    Lecteur lecteur(fichier_);
    std::unique_lock verrou(mutex_);
    for (;;) {
      change_.wait(verrou, [this] { return arret_ || prochaine_ >= parts_ || prochaine_ < premiere_ + fenetre_; });
      if (arret_ || prochaine_ >= parts_) return;
      const std::size_t k = prochaine_++;
      if (pretes_.size() <= k - premiere_) pretes_.resize(k - premiere_ + 1);
      std::vector<ReponseLue> lignes;
      if (!libres_.empty()) {
        lignes = std::move(libres_.back());
        libres_.pop_back();
      }
      verrou.unlock();
      const std::int64_t de = debut_ + static_cast<std::int64_t>(k) * taille_;
      TrancheJournal t;
      try {
        t = lecteur.lis(de, std::min(de + taille_, fin_), annule_, std::move(lignes));
      } catch (const std::bad_alloc&) {
        t = {};
        t.erreur = "mémoire insuffisante";
      }
      verrou.lock();
      pretes_[k - premiere_] = std::move(t);
      change_.notify_all();
    }
  }

  const fs::path fichier_;
  const std::int64_t debut_, taille_, fin_;
  const std::size_t parts_;
  const std::atomic<bool>* const annule_;
  std::size_t fenetre_ = 0;  // how many parts may be read ahead of the caller
  std::mutex mutex_;
  std::condition_variable change_;  // a part read, taken, or the stop asked
  std::deque<std::optional<TrancheJournal>> pretes_;  // from part premiere_ on
  std::size_t premiere_ = 0;   // the next part the caller takes
  std::size_t prochaine_ = 0;  // the next part a reader takes
  std::vector<std::vector<ReponseLue>> libres_;  // rows' memory given back by the caller
  bool arret_ = false;
  std::vector<std::thread> fils_;  // last: joined by arrete() before the rest goes
};
}  // namespace

bool lisEnTranches(const fs::path& fichier, std::int64_t debut, std::int64_t fin, std::int64_t taille, unsigned fils,
                   const std::atomic<bool>* annule, const std::function<bool(TrancheJournal&)>& recoit) {
  if (fin <= debut) return true;
  const auto parts = static_cast<std::size_t>((fin - debut + taille - 1) / taille);
  Atelier atelier(fichier, debut, taille, parts, fin, annule);
  const std::size_t lecteurs = parts > 1 ? atelier.demarre(fils) : 0;
  Lecteur ici(fichier);  // the parts read on this thread when no reader could start
  std::vector<ReponseLue> lignes;  // the last part's, for the next one on this thread
  for (std::size_t k = 0; k < parts; ++k) {
    TrancheJournal t;
    if (lecteurs > 0) {
      t = atelier.prends(k);
    } else {
      const std::int64_t de = debut + static_cast<std::int64_t>(k) * taille;
      t = ici.lis(de, std::min(de + taille, fin), annule, std::move(lignes));
    }
    if (t.abandonnee) return false;
    const bool erreur = t.erreur.has_value();
    if (!recoit(t) || erreur) return false;
    if (lecteurs > 0)
      atelier.rends(std::move(t.lignes));
    else
      lignes = std::move(t.lignes);
  }
  return true;
}
