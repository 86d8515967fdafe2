/*
 * Gives each SQLite connection and statement a single owner, which closes or finalises it when it
 * goes. A failed open, execution, query or prepare leaves its text in erreur_, and a later success
 * does not clear it, so that text only tells something right after a failure. valeur() runs on a
 * short-lived Requete, and entier() on valeur().
 */
#include "BaseSQLite.h"

#include <utility>

BaseSQLite::~BaseSQLite() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

BaseSQLite::BaseSQLite(BaseSQLite&& autre) noexcept
    : db_(std::exchange(autre.db_, nullptr)), erreur_(std::move(autre.erreur_)) {}

BaseSQLite& BaseSQLite::operator=(BaseSQLite&& autre) noexcept {
  if (this != &autre) {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = std::exchange(autre.db_, nullptr);
    erreur_ = std::move(autre.erreur_);
  }
  return *this;
}

bool BaseSQLite::ouvre(const std::filesystem::path& chemin, int drapeaux, const char* vfs) {
  if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
  const int rc = sqlite3_open_v2(chemin.c_str(), &db_, drapeaux, vfs);
  if (rc == SQLITE_OK) return true;
  // A failed open usually still yields a handle, and it holds the message: copy the text first,
  // then close. Without a handle only the code rc is left to explain.
  erreur_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
  return false;
}

bool BaseSQLite::execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  erreur_ = message != nullptr ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

std::optional<long long> BaseSQLite::valeur(const char* sql) {
  Requete r(*this, sql);
  if (!r || sqlite3_step(r.get()) != SQLITE_ROW) {
    notesErreur(sql);
    return std::nullopt;
  }
  return sqlite3_column_int64(r.get(), 0);
}

long long BaseSQLite::entier(const char* sql) { return valeur(sql).value_or(-1); }

void BaseSQLite::notesErreur(const char* quoi) { erreur_ = std::string(quoi) + " : " + sqlite3_errmsg(db_); }

Requete::Requete(BaseSQLite& base, const char* sql) {
  if (sqlite3_prepare_v2(base.get(), sql, -1, &st_, nullptr) != SQLITE_OK) {
    base.notesErreur(sql);
    st_ = nullptr;
  }
}

Requete::~Requete() {
  if (st_ != nullptr) sqlite3_finalize(st_);
}
