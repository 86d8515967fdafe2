#pragma once
// A SQLite connection and its prepared statements, closed when they go.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

class Requete;

class BaseSQLite {
 public:
  BaseSQLite() = default;
  ~BaseSQLite();
  BaseSQLite(BaseSQLite&& autre) noexcept;
  BaseSQLite& operator=(BaseSQLite&& autre) noexcept;
  BaseSQLite(const BaseSQLite&) = delete;
  BaseSQLite& operator=(const BaseSQLite&) = delete;

  // sqlite3_open_v2 with these flags (and that file system, the default's
  // when none); false with erreur() set on failure.
  bool ouvre(const std::filesystem::path& chemin, int drapeaux, const char* vfs = nullptr);
  // Runs statements that return no rows; false with erreur() set on failure.
  bool execute(const char* sql);
  // The first column of the first row of a one-value query (a PRAGMA), or -1.
  long long entier(const char* sql);
  // The same, nothing on failure (for values that can be negative).
  std::optional<long long> valeur(const char* sql);

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  const std::string& erreur() const { return erreur_; }
  void notesErreur(const char* quoi);  // erreur_ := quoi: SQLite's message

 private:
  sqlite3* db_ = nullptr;
  std::string erreur_;
};

// A prepared statement, finalised when it goes.
class Requete {
 public:
  Requete(BaseSQLite& base, const char* sql);
  ~Requete();
  Requete(const Requete&) = delete;
  Requete& operator=(const Requete&) = delete;
  sqlite3_stmt* get() const { return st_; }
  explicit operator bool() const { return st_ != nullptr; }

 private:
  sqlite3_stmt* st_ = nullptr;
};
