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

std::optional<std::string> refus(const EnteteJournal& e) {
  switch (e.nature) {
    case NatureJournal::futur:
    case NatureJournal::etranger:
    case NatureJournal::illisible: return e.raison;
    default: return std::nullopt;
  }
}

// Inside the write transaction: the file as it is now (another copy may have
// created it since the header was read), brought to this version.
std::optional<std::string> metAJour(BaseSQLite& b) {
  const long long id = b.entier("PRAGMA application_id");
  const long long version = b.entier("PRAGMA user_version");
  if (id < 0 || version < 0) return b.erreur();
  if (id == 0 && version == 0) {
    if (b.entier("SELECT count(*) FROM sqlite_schema") != 0) return std::string("une base SQLite d'un autre programme");
  } else if (id != idApplicationJournal) {
    return std::string("une base SQLite d'un autre programme");
  } else if (version > versionJournal) {
    return "écrit par une version plus récente du programme (schéma " + std::to_string(version) + ")";
  }
  if (version == versionJournal) return std::nullopt;
  for (auto v = static_cast<std::size_t>(version); v < versionJournal; ++v)
    if (!b.execute(etapes[v])) return b.erreur();
  const std::string marque = "PRAGMA application_id = " + std::to_string(idApplicationJournal) +
                             "; PRAGMA user_version = " + std::to_string(versionJournal) + ";";
  if (!b.execute(marque.c_str())) return b.erreur();
  return std::nullopt;
}
}  // namespace

JournalOuvert ouvreJournalEcriture(const std::filesystem::path& chemin, int attenteMs) {
  JournalOuvert j;
  if (auto r = refus(lisEnteteJournal(chemin))) {
    j.erreur = std::move(r);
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
  if (auto r = metAJour(b)) {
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

JournalOuvert ouvreJournalLecture(const std::filesystem::path& chemin, int attenteMs) {
  JournalOuvert j;
  const EnteteJournal e = lisEnteteJournal(chemin);
  if (e.nature == NatureJournal::absent) {
    j.erreur = "pas de journal des réponses";
    return j;
  }
  if (e.nature == NatureJournal::vide) {
    j.erreur = "journal des réponses vide";
    return j;
  }
  if (auto r = refus(e)) {
    j.erreur = std::move(r);
    return j;
  }
  if (!j.base.ouvre(chemin, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)) {
    j.erreur = j.base.erreur();
    return j;
  }
  sqlite3_busy_timeout(j.base.get(), attenteMs);
  return j;
}

bool ecritEvenement(BaseSQLite& base, const EvenementReponse& e) {
  Requete r(base,
            "INSERT INTO reponse (serie, question, exercice, niveau, ton_demande, evenement, ton_repondu, temps_ms, date)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!r) return false;
  sqlite3_stmt* s = r.get();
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
  // One statement outside any transaction is one transaction of its own.
  if (sqlite3_step(s) != SQLITE_DONE) {
    base.notesErreur("écriture");
    return false;
  }
  return true;
}

std::optional<GenreEvenement> evenementNomme(std::string_view nom) {
  for (std::size_t i = 0; i < nomsEvenements.size(); ++i)
    if (nomsEvenements[i] == nom) return static_cast<GenreEvenement>(i);
  return std::nullopt;
}
