// The answers journal under faults: a writer killed in the middle, two copies
// writing at once, a folder it may not write, a full disk, and files at its
// path that are not a journal of this version. Each case runs the real writer
// thread on a real file in a temporary folder, most in a child process.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "CaptureErreurs.h"
#include "DansEnfant.h"
#include "DossierTemporaire.h"
#include "EcrivainJournal.h"
#include "EnteteJournal.h"
#include "JournalEssai.h"
#include "SchemaJournal.h"

namespace fs = std::filesystem;

namespace {

EvenementReponse evenement(int n, const std::string& serie = "2026-03-14T10:00:00+01:00") {
  return evenementEssai(n, serie);
}

std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

// Writes n events through a writer, handed over parLot at a time (each lot
// written before the next), and tells what stderr got: "N ligne(s), hors service|en service".
std::string ecritEtRaconte(const fs::path& chemin, int n, int parLot = 0) {
  CaptureErreurs capture;
  bool horsService = false;
  {
    EcrivainJournal ec(chemin);
    for (int i = 1; i <= n; ++i) {
      ec.ajoute(evenement(i));
      if (parLot > 0 && i % parLot == 0) ec.attendVide();
    }
    ec.attendVide();
    horsService = ec.horsService();
  }
  std::string r = std::to_string(capture.lignes().size()) + " ligne(s), " + (horsService ? "hors service" : "en service");
  for (const auto& l : capture.lignes()) r += "\n" + l;
  return r;
}

using Etat = EtatJournal;

Etat etatDe(const fs::path& chemin, int drapeaux = SQLITE_OPEN_READONLY) { return etatJournal(chemin, drapeaux); }

// A SQLite database made by hand: its pragmas and one table of another program.
void baseEtrangere(const fs::path& chemin, long long id, long long version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(chemin.c_str(), &db), SQLITE_OK);
  const std::string sql = "CREATE TABLE t(x); INSERT INTO t VALUES (42); PRAGMA application_id = " +
                          std::to_string(id) + "; PRAGMA user_version = " + std::to_string(version) + ";";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}
}  // namespace

class Journal : public ::testing::Test {
 protected:
  DossierTemporaire temporaire{"journal"};
  fs::path dossier = temporaire.chemin / "Solfegarium";
  fs::path chemin = dossier / "Réponses.sqlite";
};

TEST_F(Journal, CreatesTheFolderAndTheFileMarkedAsOurs) {
  EXPECT_EQ(dansEnfant([&] { return ecritEtRaconte(chemin, 3); }), "0 ligne(s), en service");
  const Etat e = etatDe(chemin);
  EXPECT_EQ(e.integrite, "ok");
  EXPECT_EQ(e.lignes, 3);
  EXPECT_EQ(e.version, versionJournal);
  EXPECT_EQ(e.id, idApplicationJournal);
  EXPECT_EQ(lisEnteteJournal(chemin).nature, NatureJournal::courant);
  // The rollback journal is gone after each transaction: nothing else beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1);
}

TEST_F(Journal, KilledWhileWritingKeepsEveryCommittedEvent) {
  constexpr int parTour = 5;  // handed over at once: the writer commits them in one or a few transactions
  for (int essai = 0; essai < 3; ++essai) {
    SCOPED_TRACE(essai);
    fs::remove_all(dossier);
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(tube[0]);
      EcrivainJournal ec(chemin);
      // Once the events handed over are written, their count goes to the parent: they are committed.
      for (int i = 0;; ++i) {
        for (int k = 1; k <= parTour; ++k) ec.ajoute(evenement(i * parTour + k));
        ec.attendVide();
        const int ecrits = (i + 1) * parTour;
        if (write(tube[1], &ecrits, sizeof ecrits) != sizeof ecrits) _exit(1);
      }
    }
    close(tube[1]);
    int dernier = 0, lu = 0;
    // Killed after a number of commits that varies from one try to the next.
    for (int k = 0; k < 20 + 37 * essai && read(tube[0], &lu, sizeof lu) == sizeof lu; ++k) dernier = lu;
    kill(pid, SIGKILL);
    while (read(tube[0], &lu, sizeof lu) == sizeof lu) dernier = lu;  // what was committed before the kill landed
    close(tube[0]);
    int statut = 0;
    waitpid(pid, &statut, 0);
    ASSERT_TRUE(WIFSIGNALED(statut));
    ASSERT_GT(dernier, 0);
    const Etat e = etatDe(chemin, SQLITE_OPEN_READWRITE);
    EXPECT_EQ(e.integrite, "ok");
    EXPECT_GE(e.lignes, dernier);
    EXPECT_LE(e.lignes, dernier + parTour) << "only the events handed over last can be there or not";
    // Whole transactions or nothing: the rows are the first events, in order, without a gap.
    EXPECT_EQ(e.horsRang, 0);
  }
}

TEST_F(Journal, TwoCopiesWritingAtOnceLoseNothing) {
  constexpr int parCopie = 150;
  std::vector<pid_t> enfants;
  for (int copie = 0; copie < 2; ++copie) {
    const pid_t pid = fork();
    if (pid == 0) {
      CaptureErreurs capture;
      EcrivainJournal ec(chemin);
      for (int i = 1; i <= parCopie; ++i) ec.ajoute(evenement(i, "copie " + std::to_string(copie)));
      ec.attendVide();
      for (const auto& l : capture.lignes()) std::fprintf(stdout, "copie %d : %s\n", copie, l.c_str());
      std::fflush(stdout);
      _exit(ec.horsService() || !capture.lignes().empty() ? 1 : 0);
    }
    enfants.push_back(pid);
  }
  for (const pid_t pid : enfants) {
    int statut = 0;
    waitpid(pid, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
  }
  const Etat e = etatDe(chemin);
  EXPECT_EQ(e.integrite, "ok");
  EXPECT_EQ(e.lignes, 2 * parCopie);
}

TEST_F(Journal, AFolderItMayNotWriteCostsOneLine) {
  fs::create_directories(dossier);
  fs::permissions(temporaire.chemin, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dossier, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string r = dansEnfant([&] { return ecritEtRaconte(chemin, 5); }, true);
  EXPECT_EQ(r.substr(0, r.find('\n')), "1 ligne(s), hors service") << r;
  EXPECT_NE(r.find("journal des réponses non écrit : " + chemin.string()), std::string::npos) << r;
  EXPECT_FALSE(fs::exists(chemin));
}

TEST_F(Journal, AFullDiskCostsOneLineAndKeepsWhatWasWritten) {
  const std::string r = dansEnfant([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // writing past the limit fails with EFBIG
    const rlimit limite{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limite);
    return ecritEtRaconte(chemin, 2000, 50);  // a lot goes in one transaction: several lots, some fit
  });
  EXPECT_EQ(r.substr(0, r.find('\n')), "1 ligne(s), hors service") << r;
  const Etat e = etatDe(chemin);
  EXPECT_EQ(e.integrite, "ok");
  EXPECT_GT(e.lignes, 0);
  EXPECT_LT(e.lignes, 2000);
}

TEST_F(Journal, FilesAtItsPathThatAreNotAJournalOfThisVersionStayAsTheyAre) {
  struct Cas {
    const char* nom;
    std::function<void(const fs::path&)> prepare;
    const char* raison;
  };
  const Cas cas[] = {
      {"text", [](const fs::path& p) { ecritOctets(p, "Résultat des tests\r\n"); }, "ce n'est pas une base SQLite"},
      {"another program's database", [](const fs::path& p) { baseEtrangere(p, 0, 0); },
       "une base SQLite d'un autre programme"},
      {"another application id", [](const fs::path& p) { baseEtrangere(p, 0x12345678, 1); },
       "une base SQLite d'un autre programme"},
      {"a later version", [](const fs::path& p) { baseEtrangere(p, idApplicationJournal, versionJournal + 1); },
       "écrit par une version plus récente du programme (schéma 2)"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "ce n'est pas un fichier ordinaire"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    c.prepare(chemin);
    const std::string avant = fs::is_regular_file(chemin) ? lit(chemin) : "";
    const std::string r = dansEnfant([&] { return ecritEtRaconte(chemin, 3); });
    EXPECT_EQ(r.substr(0, r.find('\n')), "1 ligne(s), hors service") << r;
    EXPECT_NE(r.find(c.raison), std::string::npos) << r;
    if (fs::is_regular_file(chemin)) {
      EXPECT_EQ(lit(chemin), avant) << "never changed";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1) << "nothing beside it";
  }
}

TEST_F(Journal, AnEmptyFileBecomesTheJournal) {
  fs::create_directories(dossier);
  ecritOctets(chemin, "");
  EXPECT_EQ(lisEnteteJournal(chemin).nature, NatureJournal::vide);
  EXPECT_EQ(dansEnfant([&] { return ecritEtRaconte(chemin, 4); }), "0 ligne(s), en service");
  const Etat e = etatDe(chemin);
  EXPECT_EQ(e.lignes, 4);
  EXPECT_EQ(e.id, idApplicationJournal);
}

TEST(EnteteJournal, ReadsTheVersionAndTheIdBigEndian) {
  std::string octets("SQLite format 3\0", 16);
  octets.resize(100, '\0');
  const auto place = [&](std::size_t i, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) octets[i + static_cast<std::size_t>(k)] = static_cast<char>((v >> (24 - 8 * k)) & 0xFF);
  };
  place(68, idApplicationJournal);
  place(60, 1);
  EXPECT_EQ(natureDesOctets(octets, 4096).nature, NatureJournal::courant);
  place(60, 0x01000000);  // the same bytes read little-endian would be 1
  EXPECT_EQ(natureDesOctets(octets, 4096).nature, NatureJournal::futur);
  EXPECT_EQ(natureDesOctets(octets.substr(0, 99), 99).nature, NatureJournal::etranger);
  EXPECT_EQ(natureDesOctets("", 0).nature, NatureJournal::vide);
}
