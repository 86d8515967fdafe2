#include "SchemaJournal.h"

#include <string_view>

#include "EnteteJournal.h"

namespace {
// The schema's history: step n takes a journal from version n to n + 1. A
// later version adds its step here; the steps of an older file run in one
// transaction when the trainer first writes to it.
constexpr const char* etapes[] = {
    // 0 → 1: one row per event of a question.
    "CREATE TABLE reponse ("
    "  id INTEGER PRIMARY KEY,"
    "  serie TEXT NOT NULL,"          // the series' start, local date-time with its UTC offset
    "  question INTEGER NOT NULL CHECK (question >= 1),"
    "  exercice INTEGER NOT NULL,"
    "  niveau INTEGER NOT NULL,"
    "  ton_demande INTEGER NOT NULL CHECK (ton_demande BETWEEN 1 AND 24),"
    "  evenement TEXT NOT NULL CHECK (evenement IN ('question', 'juste', 'fausse', 'abandon', 'reecoute')),"
    "  ton_repondu INTEGER CHECK (ton_repondu BETWEEN 1 AND 24),"
    "  temps_ms INTEGER CHECK (temps_ms >= 0),"
    "  date TEXT NOT NULL"            // the event's local date-time with its UTC offset
    ");",
};
static_assert(std::size(etapes) == versionJournal);

// Inside the write transaction: the file as it is now (another copy may have
// created it since the header was read), judged by the same rule and brought
// to this version.
std::optional<std::string> metAJour(BaseSQLite& b, const std::filesystem::path& chemin) {
  // The size on disk: SQLite shows a new file as one page once the transaction
  // has begun. No other copy can write while this transaction holds the lock.
  std::error_code ec;
  const std::uintmax_t taille = std::filesystem::file_size(chemin, ec);
  const auto id = b.valeur("PRAGMA application_id");
  const auto version = b.valeur("PRAGMA user_version");
  if (ec) return ec.message();
  if (!id || !version) return b.erreur();
  // The two pragmas are the header's signed 32-bit fields: read as its unsigned bytes are.
  const EnteteJournal e = regleEntete({static_cast<std::uint64_t>(taille), true, static_cast<std::uint32_t>(*version),
                                       static_cast<std::uint32_t>(*id)});
  if (!accepteEcriture(e.nature)) return e.raison;
  if (e.nature == NatureJournal::courant) return std::nullopt;
  for (auto v = static_cast<std::size_t>(e.version); v < versionJournal; ++v)
    if (!b.execute(etapes[v])) return b.erreur();
  const std::string marque = "PRAGMA application_id = " + std::to_string(idApplicationJournal) +
                             "; PRAGMA user_version = " + std::to_string(versionJournal) + ";";
  if (!b.execute(marque.c_str())) return b.erreur();
  return std::nullopt;
}
}  // namespace

JournalOuvert ouvreJournalEcriture(const std::filesystem::path& chemin, int attenteMs) {
  JournalOuvert j;
  if (const EnteteJournal e = lisEnteteJournal(chemin); !accepteEcriture(e.nature)) {
    j.erreur = e.raison;
    return j;
  }
  BaseSQLite& b = j.base;
  if (!b.ouvre(chemin, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX)) {
    j.erreur = b.erreur();
    return j;
  }
  sqlite3_busy_timeout(b.get(), attenteMs);
  if (!b.execute("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;") || !b.execute("BEGIN IMMEDIATE")) {
    j.erreur = b.erreur();
    return j;
  }
  if (auto r = metAJour(b, chemin)) {
    b.execute("ROLLBACK");
    j.erreur = std::move(r);
    return j;
  }
  if (!b.execute("COMMIT")) {
    j.erreur = b.erreur();
    b.execute("ROLLBACK");
  }
  return j;
}

InsertionJournal::InsertionJournal(BaseSQLite& base)
    : base_(base),
      requete_(base,
               "INSERT INTO reponse (serie, question, exercice, niveau, ton_demande, evenement, ton_repondu, temps_ms, date)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

bool InsertionJournal::ecrit(const EvenementReponse& e) {
  if (!requete_) return false;
  sqlite3_stmt* s = requete_.get();
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  sqlite3_bind_text(s, 1, e.serie.data(), static_cast<int>(e.serie.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, e.question);
  sqlite3_bind_int(s, 3, e.exercice);
  sqlite3_bind_int(s, 4, e.niveau);
  sqlite3_bind_int(s, 5, e.tonDemande);
  const std::string_view genre = nomEvenement(e.genre);
  sqlite3_bind_text(s, 6, genre.data(), static_cast<int>(genre.size()), SQLITE_STATIC);
  if (e.tonRepondu > 0) sqlite3_bind_int(s, 7, e.tonRepondu);
  if (e.tempsMs) sqlite3_bind_int64(s, 8, *e.tempsMs);
  sqlite3_bind_text(s, 9, e.date.data(), static_cast<int>(e.date.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) base_.notesErreur("écriture");
  sqlite3_reset(s);  // the statement lets go of the bound texts and of the connection's read
  return rc == SQLITE_DONE;
}

bool InsertionJournal::ecritLot(std::span<const EvenementReponse> lot) {
  if (!requete_ || !base_.execute("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (std::size_t i = 0; ok && i < lot.size(); ++i) ok = ecrit(lot[i]);
  if (ok && base_.execute("COMMIT")) return true;
  // erreur() keeps the failure's message: a ROLLBACK that succeeds leaves it
  // alone, and SQLite may have rolled back already (a full disk).
  if (sqlite3_get_autocommit(base_.get()) == 0) base_.execute("ROLLBACK");
  return false;
}

bool ecritEvenement(BaseSQLite& base, const EvenementReponse& e) { return InsertionJournal(base).ecrit(e); }
