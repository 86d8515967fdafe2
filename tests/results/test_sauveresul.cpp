/*
 * Runs Sauveresul against real files in a temporary folder and compares the results file with the
 * expected bytes. The Sauve fixture gives each test a new root folder and a virtual system with a
 * set time and known regional formats, so the text of a line can be foretold exactly. A test
 * prepares the folder, appends a series, then looks at the returned message, the file and what
 * else lies in the folder. Cases that need another account, a file size limit or a rival writer
 * use child processes, which leaves the test process's own rights and limits unchanged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "DansEnfant.h"
#include "Sauveresul.h"
#include "SystemeReel.h"
#include "SerieExemple.h"
#include "SystemeVirtuel.h"

namespace fs = std::filesystem;

namespace {


// The file holds one byte per character (\xE9 is é), unlike the UTF-8 paths and messages in these
// tests. A hex escape swallows every hex digit after it, so a text with a letter from a to f right
// after an escape must be split into two literals.
const std::string entete = "R\xE9sultat des tests\r\n";
// The line of the example series (9 questions, 8 right, 3 wrong, 1 give-up,
// 78 s) written on 14/03/2026 at 10:05:09, in the file's bytes.
const std::string ligneExemple =
    "14/03/2026 10:05:09 Reconnaissance auditive de tonalit\xE9s , Accords arp\xE9g\xE9s, jusqu'\xE0 3 alt\xE9rations, "
    "Questions: 9, Justes: 8, Fausses: 3, Abandons: 1, Rapidit\xE9: 8.66 sec., Note: 13.33\r\n";

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened reads as an empty
// string, so a comparison with "" does not prove that the file exists.
std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void ecrit(const fs::path& p, const std::string& octets) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << octets;
}

// An empty optional means success and a filled one holds the user's message. Turning both into a
// string lets a child process hand its result back through dansEnfant.
std::string texte(const std::optional<std::string>& r) { return r ? *r : "ok"; }

class Sauve : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal. It creates the folder with mode 0700, which is why the permissions are
    // widened below.
    char modele[] = "/tmp/resultats-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    racine_ = modele;
    fs::permissions(racine_, fs::perms::all);  // reachable by the unprivileged child
    // Only the path is set here. The folder does not exist yet, so a test that puts files in it
    // first must create it, and the others check that Sauveresul does.
    dossier = racine_ / "Solfegarium";
    fichier = dossier / "Résultats.txt";
    s.regionaux.formatDate = "%d/%m/%Y";
    s.regionaux.formatHeure = "%H:%M:%S";
  }
  void TearDown() override { fs::remove_all(racine_); }

  // Everything in the folder but the results file: no temporary file may stay.
  std::set<std::string> autresFichiers() const {
    // The iterator throws when the folder is missing, so call this once it exists. Subfolders,
    // links and pipes are listed like plain files.
    std::set<std::string> noms;
    for (const auto& f : fs::directory_iterator(dossier))
      if (f.path().filename() != "Résultats.txt") noms.insert(f.path().filename().string());
    return noms;
  }

  fs::path racine_, dossier, fichier;
  // The same moment as in ligneExemple: change one and the other must follow.
  SystemeVirtuel s{HeureLocale{2026, 3, 14, 10, 5, 9, 0}};
};

}  // namespace

TEST_F(Sauve, FirstLineCreatesFolderAndFileWithHeaderInHome) {
  const char* ancien = std::getenv("HOME");
  // Copied into a string because the setenv below may invalidate the pointer that getenv returned.
  const std::string sauve = ancien != nullptr ? ancien : "";
  setenv("HOME", racine_.c_str(), 1);
  EXPECT_EQ(dossierResultats(), dossier);
  // No folder is passed, so the path has to come from HOME. HOME is put back before the file is
  // checked.
  const auto r = Sauveresul(serieExemple(), s);
  setenv("HOME", sauve.c_str(), 1);
  EXPECT_EQ(texte(r), "ok");
  EXPECT_EQ(lit(fichier), entete + ligneExemple);
  EXPECT_TRUE(autresFichiers().empty());
}

TEST_F(Sauve, ExistingLinesKeptByteForByteAndEndedWithCrLf) {
  struct Cas {
    std::string avant, apres;
  };
  // LF, CRLF and a lone CR each end a line, and a last line without an ending gets one. In
  // "z\0y\r\r\n" the first CR ends the line z\0y and the CRLF after it ends an empty line, which
  // gives two CRLF. The explicit length 3 keeps the NUL byte, at which the string would otherwise
  // stop.
  const Cas cas[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"\r\n\n\x80\x9F\xA0\xFF\xE9 x\n", "\r\n\r\n\x80\x9F\xA0\xFF\xE9 x\r\n"},  // empty lines kept
      {std::string("z\0y", 3) + "\r\r\n", std::string("z\0y", 3) + "\r\n\r\n"},
      {"", ""},  // an existing empty file gets no header
      {entete + ligneExemple, entete + ligneExemple},
  };
  fs::create_directory(dossier);
  for (const auto& c : cas) {
    ecrit(fichier, c.avant);
    SystemeVirtuel horloge({2026, 3, 14, 10, 5, 9, 0});
    horloge.regionaux = s.regionaux;
    EXPECT_EQ(texte(Sauveresul(serieExemple(), horloge, dossier)), "ok");
    EXPECT_EQ(lit(fichier), c.apres + ligneExemple) << c.avant;
  }
  EXPECT_TRUE(autresFichiers().empty());
}

TEST_F(Sauve, LineTextsForUnansweredMidnightAndTwelveHourClock) {
  struct Cas {
    HeureLocale quand;
    FormatsRegionaux f;
    EtatSerie e;
    std::string debut, fin;
  };
  // One question asked and none answered: the line must show zeros and "Pas de notation", and the
  // 21 in moyenne must not appear as a mark.
  EtatSerie nonRepondue;
  nonRepondue.exercice = 6;
  nonRepondue.niveau = 2;
  nonRepondue.questions = 1;
  nonRepondue.moyenne = 21;
  FormatsRegionaux douzeHeures;
  douzeHeures.formatDate = "%m/%d/%Y";
  douzeHeures.formatHeure = "%r";
  // What %r stands for in these formats: 15:04:05 becomes 03:04:05 PM.
  douzeHeures.formatHeureAmPm = "%I:%M:%S %p";
  FormatsRegionaux virgule = s.regionaux;
  virgule.separateurDecimal = ",";
  virgule.formatHeure = "%p %H:%M:%S";  // markers outside the code page, or in it
  // Replacement goes by character, not by UTF-8 byte: the two ideographs take six bytes but give
  // two question marks, while € has a place in the code page and becomes \x80.
  virgule.matin = "午前€";
  const Cas cas[] = {
      {{2026, 3, 14, 10, 5, 9, 0}, s.regionaux, nonRepondue, "14/03/2026 10:05:09 ",
       ", Avalanches, toutes tonalit\xE9s, Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, Rapidit\xE9: 0 sec., "
       "Pas de notation\r\n"},
      {{2026, 3, 15, 0, 0, 0, 500}, s.regionaux, serieExemple(), "15/03/2026 Reconnaissance", "Note: 13.33\r\n"},
      {{2026, 3, 14, 15, 4, 5, 0}, douzeHeures, serieExemple(), "03/14/2026 03:04:05 PM Reconnaissance",
       "Note: 13.33\r\n"},
      {{2026, 3, 14, 9, 4, 5, 0}, virgule, serieExemple(), "14/03/2026 ??\x80 09:04:05 Reconnaissance",
       "Rapidit\xE9: 8,66 sec., Note: 13,33\r\n"},
  };
  for (const auto& c : cas) {
    // Each case starts without a folder, so the header is expected again and the new line is the
    // only one after it.
    fs::remove_all(dossier);
    SystemeVirtuel horloge(c.quand);
    horloge.regionaux = c.f;
    EXPECT_EQ(texte(Sauveresul(c.e, horloge, dossier)), "ok");
    const std::string octets = lit(fichier);
    ASSERT_EQ(octets.rfind(entete, 0), 0u);
    const std::string ligne = octets.substr(entete.size());
    EXPECT_EQ(ligne.rfind(c.debut, 0), 0u) << ligne;
    // The size is compared first because the subtraction is unsigned: on a line shorter than the
    // expected end it would wrap to a huge position and compare would throw.
    EXPECT_TRUE(ligne.size() >= c.fin.size() && ligne.compare(ligne.size() - c.fin.size(), c.fin.size(), c.fin) == 0)
        << ligne;
  }
}

TEST_F(Sauve, ModeAndSymbolicLinkKept) {
  fs::create_directory(dossier);
  const fs::path ailleurs = racine_ / "ailleurs";
  fs::create_directory(ailleurs);
  const fs::path vrai = ailleurs / "vrai.txt";
  ecrit(vrai, "x\n");
  fs::permissions(vrai, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A relative target is resolved from the folder of the link, not from the current folder.
  // Replacing the path itself would turn the link into a plain file, so the new content has to go
  // to the target.
  fs::create_symlink("../ailleurs/vrai.txt", fichier);
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier)), "ok");
  EXPECT_TRUE(fs::is_symlink(fichier));
  EXPECT_EQ(lit(vrai), "x\r\n" + ligneExemple);
  EXPECT_EQ(fs::status(vrai).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // autresFichiers looks only in dossier, so the target's folder is counted here: a temporary file
  // left beside vrai.txt would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(ailleurs), fs::directory_iterator{}), 1);
}

TEST_F(Sauve, LockHeldByAnotherCopyTimesOutAsCannotOpenAndKeepsItsTemporaryFile) {
  fs::create_directory(dossier);
  ecrit(fichier, entete);
  // Another copy holds the lock in the middle of its write: its temporary file exists.
  const std::string sien = ".Résultats.txt.77.0.tmp";
  // pret tells the parent that the lock is held and the temporary file exists. fin carries no
  // data: closing its write end is the signal for the child to finish.
  int pret[2], fin[2];
  ASSERT_EQ(pipe(pret), 0);
  ASSERT_EQ(pipe(fin), 0);
  const pid_t autre = fork();
  if (autre == 0) {
    close(pret[0]);
    // The child must drop its own copy of this write end, or its read on fin would never see the
    // end of the pipe and it would wait forever.
    close(fin[1]);
    // The lock is on the folder itself, not on the results file. It belongs to this open file and
    // goes when the child exits and the descriptor closes.
    const int verrou = open(dossier.c_str(), O_RDONLY | O_DIRECTORY);
    if (flock(verrou, LOCK_EX) != 0) _exit(1);
    ecrit(dossier / sien, "en cours");
    char c = 1;
    if (write(pret[1], &c, 1) != 1) _exit(2);
    while (read(fin[0], &c, 1) > 0) {
    }
    fs::remove(dossier / sien);  // its write ends: the temporary file goes, then the lock
    _exit(0);
  }
  close(pret[1]);
  close(fin[0]);
  char c = 0;
  ASSERT_EQ(read(pret[0], &c, 1), 1);

  testing::internal::CaptureStderr();
  const auto avant = std::chrono::steady_clock::now();
  const auto r = Sauveresul(serieExemple(), s, dossier, std::chrono::milliseconds(150));
  const auto attente = std::chrono::steady_clock::now() - avant;
  const std::string journal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(texte(r), "Ne peut ouvrir le fichier " + fichier.string() + ".");
  EXPECT_GE(attente, std::chrono::milliseconds(150));
  EXPECT_LT(attente, std::chrono::seconds(4));  // the given time limit, not the usual one
  // The real cause goes to the program's journal.
  EXPECT_THAT(journal, testing::HasSubstr(fichier.string()));
  EXPECT_THAT(journal, testing::HasSubstr("verrou tenu par une autre copie du programme"));
  EXPECT_EQ(lit(fichier), entete);
  EXPECT_EQ(lit(dossier / sien), "en cours");  // a live writer's file is never debris

  // Lets the child go. Waiting for it below makes sure the lock is free and its temporary file
  // gone before the next append.
  close(fin[1]);
  int statut = 0;
  waitpid(autre, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier)), "ok");
  EXPECT_EQ(lit(fichier), entete + ligneExemple);
}

// The waiter sleeps in the kernel until the lock is free: its holder sees it
// queued behind it (a waiter that polls never shows there), lets go, and the
// waiter's line is written at once, long before its time limit.
TEST_F(Sauve, WaiterQueuesOnTheLockAndWritesAsSoonAsItIsFreed) {
  fs::create_directory(dossier);
  struct stat st {};
  ASSERT_EQ(stat(dossier.c_str(), &st), 0);
  // /proc/locks names a file as major:minor:inode followed by a space. With the colon and the
  // space around it, inode 12 does not match 123 or 312.
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  int pret[2];
  ASSERT_EQ(pipe(pret), 0);
  const pid_t autre = fork();
  if (autre == 0) {
    close(pret[0]);
    const int verrou = open(dossier.c_str(), O_RDONLY | O_DIRECTORY);
    if (flock(verrou, LOCK_EX) != 0) _exit(1);
    char c = 1;
    if (write(pret[1], &c, 1) != 1) _exit(2);
    // Bounded: 10 s at most, then the lock goes anyway and the child reports it.
    for (int essai = 0; essai < 10000; ++essai) {
      // Opened again on each turn to get the current list. A blocked request is marked with "->",
      // and _exit(0) then frees the lock by closing the descriptor.
      std::ifstream verrous("/proc/locks");
      for (std::string ligne; std::getline(verrous, ligne);)
        if (ligne.find("-> FLOCK") != std::string::npos && ligne.find(inode) != std::string::npos) _exit(0);
      usleep(1000);
    }
    _exit(3);
  }
  close(pret[1]);
  char c = 0;
  ASSERT_EQ(read(pret[0], &c, 1), 1);
  // The limit is longer than the holder's 10 s or so of looking. If the waiter never shows in the
  // queue, the append can still succeed and the fault appears as the child's exit code 3, not as a
  // timeout.
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier, std::chrono::seconds(20))), "ok");
  int statut = 0;
  waitpid(autre, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "the holder saw no queued waiter: " << statut;
  EXPECT_EQ(lit(fichier), entete + ligneExemple);
}

// Temporary files left by copies killed mid-write are removed by the next
// append; anything else that looks like one stays.
TEST_F(Sauve, CrashLeftTemporaryFilesRemovedAndLookAlikesKept) {
  fs::create_directory(dossier);
  ecrit(fichier, entete);
  // The shape of the name decides, not the value of its numbers: 4294967296 is 2^32, too large for
  // 32 bits, and 0.0 is accepted as well.
  const std::vector<std::string> debris = {".Résultats.txt.1234.0.tmp", ".Résultats.txt.4294967296.17.tmp",
                                           ".Résultats.txt.0.0.tmp"};
  for (const auto& nom : debris) ecrit(dossier / nom, std::string(5000, 'x'));
  // Each name misses the pattern in some detail, such as an absent or empty number, a letter, sign
  // or space among the digits, a third number, another case, a suffix after .tmp or a missing
  // accent.
  const std::set<std::string> sosies = {
      ".Résultats.txt.12.tmp",    "Résultats.txt.1.2.tmp",     ".Résultats.txt.1.2.tmp~",
      ".Résultats.txt.1.2.TMP",   ".Résultats.txt..2.tmp",     ".Résultats.txt.1a.2.tmp",
      ".Résultats.txt.-1.2.tmp",  ".Résultats.txt.1.2.3.tmp",  ".Resultats.txt.1.2.tmp",
      "..1.2.tmp",                ".Résultats.txt.1.2.tmp.tmp", ".Résultats.txt.1. 2.tmp",
  };
  for (const auto& nom : sosies) ecrit(dossier / nom, "garder");
  const fs::path ailleurs = racine_ / "ailleurs.txt";
  ecrit(ailleurs, "garder");
  // These names do fit the pattern, but they belong to a folder, a link to a file, a dangling link
  // and a named pipe. Only regular files may be removed, and the pipe must not be opened to find
  // out, since opening one can block.
  const std::set<std::string> autresFormes = {".Résultats.txt.5.6.tmp", ".Résultats.txt.7.8.tmp",
                                              ".Résultats.txt.9.9.tmp", ".Résultats.txt.3.3.tmp"};
  fs::create_directory(dossier / ".Résultats.txt.5.6.tmp");
  ecrit(dossier / ".Résultats.txt.5.6.tmp" / "dedans", "garder");
  fs::create_symlink(ailleurs, dossier / ".Résultats.txt.7.8.tmp");
  fs::create_symlink(racine_ / "absent", dossier / ".Résultats.txt.9.9.tmp");
  ASSERT_EQ(mkfifo((dossier / ".Résultats.txt.3.3.tmp").c_str(), 0600), 0);

  testing::internal::CaptureStderr();
  const auto r = Sauveresul(serieExemple(), s, dossier);
  const std::string journal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(texte(r), "ok");
  EXPECT_EQ(lit(fichier), entete + ligneExemple);
  std::set<std::string> attendus = sosies;
  attendus.insert(autresFormes.begin(), autresFormes.end());
  EXPECT_EQ(autresFichiers(), attendus);
  EXPECT_EQ(lit(ailleurs), "garder");
  EXPECT_EQ(lit(dossier / ".Résultats.txt.5.6.tmp" / "dedans"), "garder");
  // The count covers the three names in debris and nothing that was kept.
  EXPECT_THAT(journal, testing::HasSubstr("3 fichier(s) temporaire(s)"));
}

// When the results file is a link to a file of the same folder, the
// temporary files were named after that file.
TEST_F(Sauve, CrashLeftTemporaryFilesOfALinkedFileInTheFolderRemoved) {
  fs::create_directory(dossier);
  ecrit(dossier / "vrai.txt", entete);
  fs::create_symlink("vrai.txt", fichier);
  ecrit(dossier / ".vrai.txt.12.3.tmp", "x");
  // Named after the link and not its target: both forms are cleaned up, while the file named after
  // faux.txt is left alone.
  ecrit(dossier / ".Résultats.txt.12.4.tmp", "x");
  ecrit(dossier / ".faux.txt.12.5.tmp", "garder");
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier)), "ok");
  EXPECT_EQ(lit(dossier / "vrai.txt"), entete + ligneExemple);
  EXPECT_EQ(autresFichiers(), (std::set<std::string>{"vrai.txt", ".faux.txt.12.5.tmp"}));
}

// A file without any write permission is refused to everyone, root included;
// otherwise whoever may not write it is refused.
TEST_F(Sauve, ReadOnlyFileRefusedAndLeftAsItWas) {
  struct Cas {
    fs::perms mode;
    bool sansPrivileges;
    bool refuse;
  };
  using P = fs::perms;
  // Root passes the permission bits, so the rows refused without dropping privileges need a check
  // of the mode itself. The 0644 row depends on who runs the tests: under root the file is root's
  // and nobody may not write it, otherwise the child is still the owner and the append succeeds.
  const Cas cas[] = {
      {P::owner_read | P::group_read | P::others_read, false, true},  // 0444, as root in CI
      {P::owner_read, false, true},                                     // 0400
      {P::none, false, true},                                           // 0000
      {P::owner_read | P::group_read | P::others_read, true, true},   // 0444, as nobody
      {P::owner_read | P::owner_write | P::group_read | P::others_read, true, geteuid() == 0},  // 0644, not ours
      {P::owner_write, false, false},                                   // 0200: writable by its owner
  };
  fs::create_directory(dossier);
  // Giving the folder away makes the file's mode the only obstacle for the unprivileged child.
  // Without root the call fails with -1, which is expected.
  ASSERT_EQ(chown(dossier.c_str(), personne, personne), geteuid() == 0 ? 0 : -1);  // the folder itself is writable
  for (const auto& c : cas) {
    ecrit(fichier, "old\n");
    fs::permissions(fichier, c.mode);
    const auto r = dansEnfant([&] { return texte(Sauveresul(serieExemple(), s, dossier)); }, c.sansPrivileges);
    SCOPED_TRACE(static_cast<int>(c.mode));
    if (c.refuse) {
      EXPECT_EQ(r, "Ne peut créer le fichier " + fichier.string() + ".");
      EXPECT_EQ(lit(fichier), "old\n");
      EXPECT_EQ(fs::status(fichier).permissions(), c.mode);
    } else {
      EXPECT_EQ(r, "ok");
      EXPECT_EQ(lit(fichier), "old\r\n" + ligneExemple);
    }
    EXPECT_TRUE(autresFichiers().empty());
    // The next case needs a new file: without root, ecrit could not open a read-only one left
    // here.
    fs::remove(fichier);
  }
}

TEST(DossierResultats, UnderHomeElseTheAccountsHomeNeverRelative) {
  struct Cas {
    const char *home, *compte;
    std::optional<fs::path> dossier;
  };
  // An absolute HOME wins. When it is unset, empty or relative the account's folder is used, and
  // that must be absolute too: "./h" with "c" gives no folder.
  const Cas cas[] = {
      {"/h", "/c", fs::path("/h/Solfegarium")},
      {nullptr, "/c", fs::path("/c/Solfegarium")},
      {"", "/c", fs::path("/c/Solfegarium")},
      {"h", "/c", fs::path("/c/Solfegarium")},
      {"./h", "c", std::nullopt},
      {nullptr, "", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cas)
    EXPECT_EQ(dossierResultats(c.home, c.compte), c.dossier)
        << (c.home ? c.home : "(null)") << " " << (c.compte ? c.compte : "(null)");
}

// No HOME and an account without an entry in the password database: the
// line is refused with the path as the user knows it, and nothing lands in
// the folder the program was started from.
TEST_F(Sauve, NoHomeFolderRefusedAndNothingWrittenInTheCurrentFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become an account without an entry";
  testing::internal::CaptureStderr();  // the child's too: it shares the descriptor
  const auto r = dansEnfant(
      [&] {
        constexpr uid_t inconnu = 54321;
        if (getpwuid(inconnu) != nullptr) return std::string("uid 54321 has an entry");
        // The order matters: groups and gid are changed before the uid, because after setuid the
        // process no longer has the right to change them. Moving to racine_ first means that a
        // file written to a relative path would land where the end of the test looks.
        if (chdir(racine_.c_str()) != 0 || unsetenv("HOME") != 0 || setgroups(0, nullptr) != 0 ||
            setgid(inconnu) != 0 || setuid(inconnu) != 0)
          return std::string("setup");
        return texte(Sauveresul(serieExemple(), s)) + "|" + (dossierResultats() ? "folder" : "none");
      },
      false);
  const std::string journal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, "Ne peut créer le fichier ~/Solfegarium/Résultats.txt.|none");
  EXPECT_THAT(journal, testing::HasSubstr("ni HOME ni le compte de l'utilisateur"));
  std::set<std::string> ici;
  for (const auto& f : fs::directory_iterator(racine_)) ici.insert(f.path().filename().string());
  EXPECT_TRUE(ici.empty());
}

TEST_F(Sauve, UnwritableFolderOrHomeLeavesNoFile) {
  fs::create_directory(dossier);
  // Mode 0555: the folders can be listed and entered but nothing can be created in them. Root
  // would ignore this, hence the unprivileged child.
  const auto lectureSeule = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dossier, lectureSeule);
  const fs::path maisonFermee = racine_ / "fermee";
  fs::create_directory(maisonFermee);
  fs::permissions(maisonFermee, lectureSeule);
  const auto r = dansEnfant(
      [&] {
        // The first call finds its folder but cannot create a file there; the second cannot even
        // create the folder. Both must give the same kind of message.
        return texte(Sauveresul(serieExemple(), s, dossier)) + "|" +
               texte(Sauveresul(serieExemple(), s, maisonFermee / "Solfegarium"));
      },
      true);
  EXPECT_EQ(r, "Ne peut créer le fichier " + fichier.string() + ".|Ne peut créer le fichier " +
                   (maisonFermee / "Solfegarium" / "Résultats.txt").string() + ".");
  EXPECT_FALSE(fs::exists(fichier));
  EXPECT_TRUE(autresFichiers().empty());
  EXPECT_FALSE(fs::exists(maisonFermee / "Solfegarium"));
}

TEST_F(Sauve, ShortWriteReportsStreamErrorAndKeepsTheOldFile) {
  fs::create_directory(dossier);
  // 20 bytes of header, 6000 of filler and 2 of line ending make 6022, already above the 4096
  // limit set in the child. Rewriting the whole content therefore fails partway, and the old file
  // must survive it.
  const std::string ancien = entete + std::string(6000, 'x') + "\r\n";
  ecrit(fichier, ancien);
  const auto r = dansEnfant(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);  // a file larger than the limit: the write fails short
        const rlimit limite{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limite);
        return texte(Sauveresul(serieExemple(), s, dossier));
      },
      false);
  EXPECT_EQ(r, "Erreur d'écriture dans le flux.");
  EXPECT_EQ(lit(fichier), ancien);
  EXPECT_TRUE(autresFichiers().empty());
}

TEST_F(Sauve, FourCopiesAppendingAtOnceAllLandWhole) {
  constexpr int copies = 4, parCopie = 100;
  std::vector<pid_t> enfants;
  for (int copie = 1; copie <= copies; ++copie) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Each child has its own real system and clock, so the dates differ from run to run and are
      // not checked.
      SystemeReel reel;
      EtatSerie e = serieExemple();
      for (int k = 0; k < parCopie; ++k) {
        // Gives each append its own number: copy 2 at k = 7 writes 2007. The numbers stay distinct
        // as long as parCopie does not exceed 1000.
        e.questions = copie * 1000 + k;
        if (Sauveresul(e, reel, dossier)) _exit(1);  // every append lands, none is retried
      }
      // _exit leaves without returning to the test framework, whose TearDown would delete the
      // folder while the other copies are still writing.
      _exit(0);
    }
    enfants.push_back(pid);
  }
  for (pid_t pid : enfants) {
    int statut = 0;
    waitpid(pid, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
  }
  const std::string octets = lit(fichier);
  ASSERT_EQ(octets.rfind(entete, 0), 0u);
  std::set<int> vues;
  std::size_t lignes = 0;
  // Walks the file from one CRLF to the next, so a torn or merged line shows up as a missing
  // ending, a missing field or a wrong count.
  for (std::size_t debut = entete.size(); debut < octets.size();) {
    const auto fin = octets.find("\r\n", debut);
    ASSERT_NE(fin, std::string::npos);
    const std::string ligne = octets.substr(debut, fin - debut);
    ++lignes;
    const auto pos = ligne.find(", Questions: ");
    ASSERT_NE(pos, std::string::npos) << ligne;
    // 13 is the length of ", Questions: ", and atoi stops at the comma after the number.
    vues.insert(std::atoi(ligne.c_str() + pos + 13));
    EXPECT_NE(ligne.find("Note: 13.33"), std::string::npos) << ligne;
    debut = fin + 2;
  }
  EXPECT_EQ(lignes, std::size_t{copies * parCopie});
  // The two counts work together: 400 lines with 400 different numbers mean that no append was
  // lost and none was written twice.
  EXPECT_EQ(vues.size(), std::size_t{copies * parCopie});
  EXPECT_TRUE(autresFichiers().empty());
}
