#pragma once
// What the answers journal's tests share: a numbered event, and the state of
// a journal file as SQLite sees it.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "EvenementReponse.h"

// Event number n (question n of one series): a question when n is even, a wrong answer otherwise.
inline EvenementReponse evenementEssai(int n, const std::string& serie = "2026-03-14T10:00:00+01:00") {
  EvenementReponse e;
  e.serie = serie;
  e.question = n;
  e.exercice = 1;
  e.niveau = 1;
  e.tonDemande = n % 24 + 1;
  e.genre = n % 2 == 0 ? GenreEvenement::question : GenreEvenement::fausse;
  if (e.genre == GenreEvenement::fausse) {
    e.tonRepondu = (n + 3) % 24 + 1;
    e.tempsMs = n;
  }
  e.date = serie;
  return e;
}

struct EtatJournal {
  std::string integrite;
  long long lignes = -1;
  long long version = -1, id = -1;
  long long horsRang = -1;  // rows whose question number is not their place (events numbered from 1)
};

// The journal as a reader finds it, or (opened read-write) as the next writer
// does, SQLite having rolled back what a killed writer left half done.
inline EtatJournal etatJournal(const std::filesystem::path& chemin, int drapeaux = SQLITE_OPEN_READONLY) {
  EtatJournal e;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(chemin.c_str(), &db, drapeaux, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return e;
  }
  const auto un = [db](const char* sql, auto&& lire) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) lire(st);
    sqlite3_finalize(st);
  };
  un("PRAGMA integrity_check", [&](sqlite3_stmt* st) { e.integrite = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
  un("SELECT count(*) FROM reponse", [&](sqlite3_stmt* st) { e.lignes = sqlite3_column_int64(st, 0); });
  un("SELECT count(*) FROM reponse WHERE question != id", [&](sqlite3_stmt* st) { e.horsRang = sqlite3_column_int64(st, 0); });
  un("PRAGMA user_version", [&](sqlite3_stmt* st) { e.version = sqlite3_column_int64(st, 0); });
  un("PRAGMA application_id", [&](sqlite3_stmt* st) { e.id = sqlite3_column_int64(st, 0); });
  sqlite3_close(db);
  return e;
}
