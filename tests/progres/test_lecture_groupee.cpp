// The readers' SQLite file system, which reads a database 64 KB at a time:
// every row as the system's own file system reads it, with whole blocks
// really read, and a change written by another connection between two read
// transactions seen by the next one (the file's header and its pages are not
// served from the block read before).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DossierTemporaire.h"
#include "LectureGroupee.h"
#include "PratiqueSimulee.h"

namespace fs = std::filesystem;

namespace {
struct Connexion {
  sqlite3* db = nullptr;
  Connexion(const fs::path& chemin, int drapeaux, const char* vfs) {
    EXPECT_EQ(sqlite3_open_v2(chemin.c_str(), &db, drapeaux, vfs), SQLITE_OK);
  }
  ~Connexion() { sqlite3_close_v2(db); }
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;

  // Every value of every row of the query, as text.
  std::vector<std::string> lignes(const char* sql) const {
    std::vector<std::string> r;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string l;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto* t = sqlite3_column_text(s, i);
        l += (t != nullptr ? reinterpret_cast<const char*>(t) : "∅") + std::string("|");
      }
      r.push_back(std::move(l));
    }
    sqlite3_finalize(s);
    return r;
  }
};
}  // namespace

TEST(LectureGroupee, EveryRowAsTheSystemsFileSystemReadsIt) {
  DossierTemporaire dossier("lecture-groupee");
  const fs::path chemin = dossier.chemin / "Réponses.sqlite";
  ecritPratique(chemin, pratique(120, 3, 12, {2026, 1, 5, 9, 0, 0, 0}, 5).evenements);
  ASSERT_GT(fs::file_size(chemin), 4u * 64 * 1024) << "several blocks";
  ASSERT_NE(fs::file_size(chemin) % (64 * 1024), 0u) << "and a short one at the end";

  const char* tout = "SELECT * FROM reponse ORDER BY id";
  const Connexion systeme(chemin, SQLITE_OPEN_READONLY, nullptr);
  const long long avant = blocsLusLectureGroupee();
  const Connexion groupee(chemin, SQLITE_OPEN_READONLY, vfsLectureGroupee());
  const auto attendues = systeme.lignes(tout);
  ASSERT_GT(attendues.size(), 3000u);
  EXPECT_EQ(groupee.lignes(tout), attendues);
  EXPECT_GE(blocsLusLectureGroupee() - avant, static_cast<long long>(fs::file_size(chemin) / (64 * 1024)) - 1);
  // Again on the same connection: a second transaction reads the same.
  EXPECT_EQ(groupee.lignes(tout), attendues);
}

TEST(LectureGroupee, AChangeBetweenTwoTransactionsIsSeen) {
  DossierTemporaire dossier("lecture-groupee");
  const fs::path chemin = dossier.chemin / "Réponses.sqlite";
  ecritPratique(chemin, pratique(60, 3, 12, {2026, 1, 5, 9, 0, 0, 0}, 5).evenements);
  const Connexion groupee(chemin, SQLITE_OPEN_READONLY, vfsLectureGroupee());
  const char* quelques = "SELECT id, question, date FROM reponse WHERE id IN (5, 6) ORDER BY id";
  const auto avant = groupee.lignes(quelques);
  ASSERT_EQ(avant.size(), 2u);
  {
    const Connexion ecrivain(chemin, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(ecrivain.db,
                           "UPDATE reponse SET question = question + 1000, date = '2027-01-01T00:00:00+01:00'"
                           " WHERE id = 6; INSERT INTO reponse (serie, question, exercice, niveau, ton_demande, evenement, date)"
                           " VALUES ('s', 1, 1, 1, 1, 'question', '2027-01-01T00:00:00+01:00')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(ecrivain.db);
  }
  const auto apres = groupee.lignes(quelques);
  ASSERT_EQ(apres.size(), 2u);
  EXPECT_EQ(apres[0], avant[0]);
  EXPECT_NE(apres[1], avant[1]);
  EXPECT_NE(apres[1].find("2027-01-01T00:00:00+01:00"), std::string::npos) << apres[1];
  EXPECT_EQ(groupee.lignes("SELECT count(*) FROM reponse WHERE serie = 's'"), std::vector<std::string>{"1|"});
}
