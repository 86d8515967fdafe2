// The answers journal as the companion reads it, against the trainer's writer:
// a journal left by a trainer killed inside a transaction (its hot journal
// beside it), read in this process and through the real --csv-reponses, where
// the file may be written and where it may not; and the one rule of the
// journal's header, each kind of file given to the writer and to the reader.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "DansEnfant.h"
#include "DossierTemporaire.h"
#include "EnteteJournal.h"
#include "JournalEssai.h"
#include "JournalLu.h"
#include "LectureJournal.h"
#include "SansAffichage.h"
#include "SchemaJournal.h"

namespace fs = std::filesystem;

namespace {

EvenementReponse evenement(int n) { return evenementEssai(n); }

std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

timespec mtime(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mtim;
}

// A trainer killed inside a transaction: a child commits `engages` events in
// batches through the writer's own INSERT, begins one more transaction, writes
// `enCours` events with a page cache so small that some reach the file itself
// before any commit, and dies holding it. Its hot journal stays beside the file.
void tueEnPleineEcriture(const fs::path& chemin, int engages, int enCours) {
  const pid_t pid = fork();
  if (pid == 0) {
    JournalOuvert j = ouvreJournalEcriture(chemin);
    if (j.erreur) _exit(2);
    InsertionJournal insertion(j.base);
    std::vector<EvenementReponse> lot;
    for (int i = 1; i <= engages; ++i) {
      lot.push_back(evenement(i));
      if (lot.size() == 100 || i == engages) {
        if (!insertion.ecritLot(lot)) _exit(3);
        lot.clear();
      }
    }
    if (!j.base.execute("PRAGMA cache_size = 10; BEGIN IMMEDIATE")) _exit(4);
    for (int i = engages + 1; i <= engages + enCours; ++i)
      if (!insertion.ecrit(evenement(i))) _exit(5);
    _exit(0);  // no COMMIT, no ROLLBACK: the process ends holding the transaction
  }
  int statut = 0;
  waitpid(pid, &statut, 0);
  ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
}

EtatJournal etatDe(const fs::path& chemin) { return etatJournal(chemin); }

// What the companion's reader got: "N événements" and its remark, or its error.
std::string resumeLecture(const fs::path& chemin) {
  const JournalLu j = litJournal(chemin);
  if (j.absent) return "absent";
  if (j.erreur) return "erreur : " + *j.erreur;
  std::string r = std::to_string(j.reponses.size()) + " événements";
  // The rows in their order, each with the question number it was written with.
  for (std::size_t i = 0; i < j.reponses.size(); ++i)
    if (j.reponses[i].question != static_cast<int>(i + 1)) return r + ", rang " + std::to_string(i) + " déplacé";
  if (j.remarque) r += " ; " + *j.remarque;
  return r;
}

// The same through the real program: its status, its stderr, its CSV's rows.
std::string resumeCsv(const fs::path& resultats, const fs::path& sortie) {
  const SortieProgramme s = lanceSansAffichage(TONALITES_PROGRES, {"--csv-reponses", sortie.string(), resultats.string()});
  const std::string csv = lit(sortie);
  return "statut " + std::to_string(s.statut) + ", " +
         std::to_string(std::count(csv.begin(), csv.end(), '\n') - 1) + " lignes ; " + s.erreurs;
}

std::size_t fichiersDans(const fs::path& dossier) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()));
}
}  // namespace

class JournalChaud : public ::testing::Test {
 public:  // the cases' readers take the fixture's paths
  void SetUp() override {
    // Everyone may walk to the files: the read-only cases run as nobody.
    fs::permissions(temporaire.chemin, fs::perms::all);
    fs::create_directories(dossier);
    fs::create_directories(sorties);
    fs::create_directories(tmp);
    fs::permissions(sorties, fs::perms::all);
    fs::permissions(tmp, fs::perms::all);
    ecritOctets(resultats, "R\xE9sultat des tests\r\n");
    tueEnPleineEcriture(chemin, engages, 3000);
    ASSERT_TRUE(fs::exists(journalChaud(chemin))) << "the kill must land inside the transaction";
    ASSERT_GT(fs::file_size(journalChaud(chemin)), 0u);
  }
  // The file and its folder read-only (a read-only share, files of another user).
  void lectureSeule() {
    for (const fs::path& p : {chemin, journalChaud(chemin), resultats})
      fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dossier, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }

  static constexpr int engages = 1234;
  DossierTemporaire temporaire{"journal-chaud"};
  fs::path dossier = temporaire.chemin / "Solfegarium";
  fs::path chemin = dossier / "Réponses.sqlite";
  fs::path resultats = dossier / "Résultats.txt";
  fs::path sorties = temporaire.chemin / "sorties";
  fs::path tmp = temporaire.chemin / "tmp";  // the readers' temporary folder
};

// One way to read the journal and what it must give.
struct CasLecture {
  const char* nom;
  std::function<std::string(const JournalChaud&)> lis;
  std::string attendu;
};

TEST_F(JournalChaud, AWritableJournalIsRolledBackInPlaceAndReadWhole) {
  const CasLecture cas[] = {
      {"in this process", [](const JournalChaud& t) { return resumeLecture(t.chemin); },
       std::to_string(engages) + " événements ; " + chemin.string() +
           " : le programme a été arrêté au milieu d'une écriture ; SQLite a annulé cette écriture inachevée dans "
           "le fichier, aucun événement enregistré n'est perdu"},
      {"--csv-reponses", [](const JournalChaud& t) { return resumeCsv(t.resultats, t.sorties / "r.csv"); },
       "statut 0, " + std::to_string(engages) + " lignes ; tonalites-progres: " + chemin.string() +
           " : le programme a été arrêté au milieu d'une écriture ; SQLite a annulé cette écriture inachevée dans "
           "le fichier, aucun événement enregistré n'est perdu.\n"},
  };
  for (const CasLecture& c : cas) {
    SCOPED_TRACE(c.nom);
    if (!fs::exists(journalChaud(chemin))) {
      fs::remove(chemin);
      tueEnPleineEcriture(chemin, engages, 3000);
      ASSERT_TRUE(fs::exists(journalChaud(chemin)));
    }
    EXPECT_EQ(c.lis(*this), c.attendu);
    EXPECT_FALSE(fs::exists(journalChaud(chemin))) << "rolled back: the hot journal is gone";
    const EtatJournal e = etatDe(chemin);
    EXPECT_EQ(e.integrite, "ok");
    EXPECT_EQ(e.lignes, engages);
    EXPECT_EQ(fichiersDans(dossier), 2u) << "nothing created beside the file";
    // Read again: nothing left to recover, nothing to say.
    EXPECT_EQ(resumeLecture(chemin), std::to_string(engages) + " événements");
  }
}

TEST_F(JournalChaud, AReadOnlyJournalIsReadOnAPrivateCopyAndLeftAsItWas) {
  lectureSeule();
  const std::string octets = lit(chemin), journalOctets = lit(journalChaud(chemin));
  const timespec avant = mtime(chemin);
  const std::string remarque = chemin.string() +
                               " : le programme a été arrêté au milieu d'une écriture ; le fichier ne pouvant être "
                               "écrit, il est lu sur une copie privée où SQLite a annulé cette écriture inachevée "
                               "(le fichier reste tel quel), aucun événement enregistré n'est perdu";
  const CasLecture cas[] = {
      {"in this process", [](const JournalChaud& t) { return resumeLecture(t.chemin); },
       std::to_string(engages) + " événements ; " + remarque},
      {"--csv-reponses", [](const JournalChaud& t) { return resumeCsv(t.resultats, t.sorties / "r.csv"); },
       "statut 0, " + std::to_string(engages) + " lignes ; tonalites-progres: " + remarque + ".\n"},
  };
  for (const CasLecture& c : cas) {
    SCOPED_TRACE(c.nom);
    // As a user who may not write there (tests run as root, who may).
    const std::string r = dansEnfant(
        [&] {
          setenv("TMPDIR", tmp.c_str(), 1);
          return c.lis(*this);
        },
        true);
    EXPECT_EQ(r, c.attendu);
    EXPECT_EQ(lit(chemin), octets) << "the file is never written";
    EXPECT_EQ(lit(journalChaud(chemin)), journalOctets);
    const timespec apres = mtime(chemin);
    EXPECT_TRUE(apres.tv_sec == avant.tv_sec && apres.tv_nsec == avant.tv_nsec);
    EXPECT_EQ(fichiersDans(dossier), 3u);
    EXPECT_EQ(fichiersDans(tmp), 0u) << "the private copy is removed";
  }
  // The committed events were all there, and nothing more: as the trainer's next write finds them.
  fs::permissions(dossier, fs::perms::owner_all);
  fs::permissions(chemin, fs::perms::owner_read | fs::perms::owner_write);
  {
    JournalOuvert o = ouvreJournalEcriture(chemin);
    ASSERT_FALSE(o.erreur) << *o.erreur;
  }
  EXPECT_EQ(etatDe(chemin).lignes, engages);
}

TEST_F(JournalChaud, ALaterVersionsJournalIsNeverRolledBack) {
  // The same file marked by a later version (user_version, big-endian at byte 60): refused on its header alone.
  std::string octets = lit(chemin);
  octets[63] = static_cast<char>(versionJournal + 1);
  ecritOctets(chemin, octets);
  const std::string journalOctets = lit(journalChaud(chemin));
  EXPECT_EQ(resumeLecture(chemin), "erreur : " + chemin.string() + " : écrit par une version plus récente du programme (schéma " +
                                       std::to_string(versionJournal + 1) + ")");
  EXPECT_EQ(lit(chemin), octets);
  EXPECT_EQ(lit(journalChaud(chemin)), journalOctets) << "the hot journal is left for the program that wrote it";
}

// The one rule of the journal's header, given to the writer (which creates,
// adopts, writes or refuses and leaves the file as it was) and to the reader.
TEST(EnteteJournal, EachKindOfFileToTheWriterAndTheReader) {
  const auto baseSQLite = [](const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  const std::string id = std::to_string(idApplicationJournal);
  struct Cas {
    const char* nom;
    std::function<void(const fs::path&)> prepare;
    std::string ecrivain, lecteur;  // "écrit" or the refusal; the reader's summary or its error's end
  };
  const Cas cas[] = {
      {"absent", [](const fs::path&) {}, "écrit", "absent"},
      {"empty", [](const fs::path& p) { ecritOctets(p, ""); }, "écrit", "0 événements"},
      {"current", [](const fs::path& p) {
         JournalOuvert j = ouvreJournalEcriture(p);
         ASSERT_TRUE(ecritEvenement(j.base, evenement(1)));
         ASSERT_TRUE(ecritEvenement(j.base, evenement(2)));
       },
       "écrit", "2 événements"},
      {"later", [&](const fs::path& p) { baseSQLite(p, "CREATE TABLE t(x); PRAGMA application_id = " + id + "; PRAGMA user_version = 2"); },
       "écrit par une version plus récente du programme (schéma 2)", "écrit par une version plus récente du programme (schéma 2)"},
      {"another program's", [&](const fs::path& p) { baseSQLite(p, "CREATE TABLE t(x); PRAGMA application_id = 7; PRAGMA user_version = 1"); },
       "une base SQLite d'un autre programme", "une base SQLite d'un autre programme"},
      {"text", [](const fs::path& p) { ecritOctets(p, "R\xE9sultat des tests\r\n"); }, "ce n'est pas une base SQLite",
       "ce n'est pas une base SQLite"},
      {"unreadable", [](const fs::path& p) {
         ecritOctets(p, "");
         fs::permissions(p, fs::perms::none);
       },
       "Permission denied", "Permission denied"},
      {"ours at version 0", [&](const fs::path& p) { baseSQLite(p, "CREATE TABLE reponse(x); PRAGMA application_id = " + id); },
       "base marquée sans schéma", "base marquée sans schéma"},
      {"a bare SQLite file, id 0, no table", [&](const fs::path& p) { baseSQLite(p, "CREATE TABLE t(x); DROP TABLE t; VACUUM"); },
       "une base SQLite d'un autre programme", "une base SQLite d'un autre programme"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire d("entete");
    fs::permissions(d.chemin, fs::perms::all);  // the writer, as nobody, may create the file
    const fs::path chemin = d.chemin / "Réponses.sqlite";
    c.prepare(chemin);
    // The writer runs as nobody: a file it may read, it may write too.
    if (fs::exists(chemin) && (fs::status(chemin).permissions() & fs::perms::owner_read) != fs::perms::none)
      fs::permissions(chemin, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const std::string avant = lit(chemin);
    // The reader first: it must not change what the writer then finds.
    const std::string lecture = dansEnfant([&] { return resumeLecture(chemin); }, true);
    if (c.lecteur == "absent" || std::isdigit(static_cast<unsigned char>(c.lecteur[0])))
      EXPECT_EQ(lecture, c.lecteur);
    else
      EXPECT_EQ(lecture, "erreur : " + chemin.string() + " : " + c.lecteur);
    const std::string ecriture = dansEnfant(
        [&] {
          JournalOuvert j = ouvreJournalEcriture(chemin);
          if (j.erreur) return *j.erreur;
          return ecritEvenement(j.base, evenement(3)) ? std::string("écrit") : j.base.erreur();
        },
        true);
    EXPECT_EQ(ecriture, c.ecrivain);
    if (c.ecrivain != "écrit") {
      EXPECT_EQ(fs::exists(chemin) ? lit(chemin) : "", avant) << "a refused file is never changed";
      EXPECT_EQ(fichiersDans(d.chemin), 1u) << "nothing created beside it";
    } else {
      EXPECT_EQ(lisEnteteJournal(chemin).nature, NatureJournal::courant);
    }
  }
}

// A trainer that opened its journal and wrote nothing (quit or killed before
// the first answer) leaves an empty file: no answers yet, for the view and
// for the export alike, and the file left as it was.
TEST(JournalLu, AnEmptyJournalIsNoAnswersYet) {
  DossierTemporaire d("journal-vide");
  const fs::path chemin = d.chemin / "Réponses.sqlite", resultats = d.chemin / "Résultats.txt";
  ecritOctets(chemin, "");
  ecritOctets(resultats, "R\xE9sultat des tests\r\n");
  EXPECT_EQ(resumeLecture(chemin), "0 événements");
  EXPECT_EQ(resumeCsv(resultats, d.chemin / "r.csv"), "statut 0, 0 lignes ; ");
  EXPECT_EQ(fs::file_size(chemin), 0u);
  EXPECT_EQ(fichiersDans(d.chemin), 3u) << "the journal, the results and the export, nothing else";
}

// The rule on facts alone, for what no file of this version can show: an older
// version of ours (migrated by the writer, read by the reader).
TEST(EnteteJournal, TheRuleForAProgramOfALaterVersion) {
  struct Cas {
    FaitsJournal faits;
    NatureJournal nature;
  };
  for (const Cas& c : {Cas{{4096, true, 1, idApplicationJournal}, NatureJournal::ancien},
                       Cas{{4096, true, 2, idApplicationJournal}, NatureJournal::courant},
                       Cas{{4096, true, 3, idApplicationJournal}, NatureJournal::futur},
                       Cas{{4096, true, 0, idApplicationJournal}, NatureJournal::etranger},
                       Cas{{4096, true, 1, 0}, NatureJournal::etranger},
                       Cas{{0, false, 0, 0}, NatureJournal::vide},
                       Cas{{50, false, 0, 0}, NatureJournal::etranger}}) {
    const EnteteJournal e = regleEntete(c.faits, 2);
    EXPECT_EQ(e.nature, c.nature) << c.faits.version << " " << c.faits.id;
    const bool accepte = c.nature == NatureJournal::ancien || c.nature == NatureJournal::courant ||
                         c.nature == NatureJournal::vide;
    EXPECT_EQ(accepteEcriture(e.nature), accepte);
    EXPECT_EQ(accepteLecture(e.nature), accepte);
  }
}
