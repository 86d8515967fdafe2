#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "Sauveresul.h"
#include "SystemeReel.h"
#include "SerieExemple.h"
#include "SystemeVirtuel.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t personne = 65534;  // nobody / nogroup

const std::string entete = "R\xE9sultat des tests\r\n";
// The line of the example series (9 questions, 8 right, 3 wrong, 1 give-up,
// 78 s) written on 14/03/2026 at 10:05:09, in the file's bytes.
const std::string ligneExemple =
    "14/03/2026 10:05:09 Reconnaissance auditive de tonalit\xE9s , Accords arp\xE9g\xE9s, jusqu'\xE0 3 alt\xE9rations, "
    "Questions: 9, Justes: 8, Fausses: 3, Abandons: 1, Rapidit\xE9: 8.66 sec., Note: 13.33\r\n";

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

// Runs f in a child process (as nobody when `sansPrivileges` and we are
// root, since root writes over any file mode) and returns what it returned.
std::string dansEnfant(const std::function<std::string()>& f, bool sansPrivileges) {
  int tube[2];
  if (pipe(tube) != 0) return "pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[0]);
    if (sansPrivileges && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(personne) != 0 || setuid(personne) != 0))
      _exit(3);
    const std::string r = f();
    const bool ok = write(tube[1], r.data(), r.size()) == static_cast<ssize_t>(r.size());
    _exit(ok ? 0 : 4);
  }
  close(tube[1]);
  std::string r;
  char tampon[512];
  for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;) r.append(tampon, static_cast<std::size_t>(n));
  close(tube[0]);
  int statut = 0;
  waitpid(pid, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "child status " << statut;
  return r;
}

std::string texte(const std::optional<std::string>& r) { return r ? *r : "ok"; }

class Sauve : public ::testing::Test {
 protected:
  void SetUp() override {
    char modele[] = "/tmp/resultats-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    racine_ = modele;
    fs::permissions(racine_, fs::perms::all);  // reachable by the unprivileged child
    dossier = racine_ / "Solfegarium";
    fichier = dossier / "Résultats.txt";
    s.regionaux.formatDate = "%d/%m/%Y";
    s.regionaux.formatHeure = "%H:%M:%S";
  }
  void TearDown() override { fs::remove_all(racine_); }

  // Everything in the folder but the results file: no temporary file may stay.
  std::set<std::string> autresFichiers() const {
    std::set<std::string> noms;
    for (const auto& f : fs::directory_iterator(dossier))
      if (f.path().filename() != "Résultats.txt") noms.insert(f.path().filename().string());
    return noms;
  }

  fs::path racine_, dossier, fichier;
  SystemeVirtuel s{HeureLocale{2026, 3, 14, 10, 5, 9, 0}};
};

}  // namespace

TEST_F(Sauve, FirstLineCreatesFolderAndFileWithHeaderInHome) {
  const char* ancien = std::getenv("HOME");
  const std::string sauve = ancien != nullptr ? ancien : "";
  setenv("HOME", racine_.c_str(), 1);
  EXPECT_EQ(dossierResultats(), dossier);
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
  EtatSerie nonRepondue;
  nonRepondue.exercice = 6;
  nonRepondue.niveau = 2;
  nonRepondue.questions = 1;
  nonRepondue.moyenne = 21;
  FormatsRegionaux douzeHeures;
  douzeHeures.formatDate = "%m/%d/%Y";
  douzeHeures.formatHeure = "%r";
  douzeHeures.formatHeureAmPm = "%I:%M:%S %p";
  FormatsRegionaux virgule = s.regionaux;
  virgule.separateurDecimal = ",";
  virgule.formatHeure = "%p %H:%M:%S";  // markers outside the code page, or in it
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
    fs::remove_all(dossier);
    SystemeVirtuel horloge(c.quand);
    horloge.regionaux = c.f;
    EXPECT_EQ(texte(Sauveresul(c.e, horloge, dossier)), "ok");
    const std::string octets = lit(fichier);
    ASSERT_EQ(octets.rfind(entete, 0), 0u);
    const std::string ligne = octets.substr(entete.size());
    EXPECT_EQ(ligne.rfind(c.debut, 0), 0u) << ligne;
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
  fs::create_symlink("../ailleurs/vrai.txt", fichier);
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier)), "ok");
  EXPECT_TRUE(fs::is_symlink(fichier));
  EXPECT_EQ(lit(vrai), "x\r\n" + ligneExemple);
  EXPECT_EQ(fs::status(vrai).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(ailleurs), fs::directory_iterator{}), 1);
}

TEST_F(Sauve, LockHeldByAnotherCopyTimesOutAsCannotOpen) {
  fs::create_directory(dossier);
  ecrit(fichier, entete);
  const int verrou = open(dossier.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(verrou, LOCK_EX), 0);
  const auto avant = s.maintenantMs();
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier)), "Ne peut ouvrir le fichier " + fichier.string() + ".");
  EXPECT_GE(s.maintenantMs() - avant, 2000);
  EXPECT_LE(s.maintenantMs() - avant, 10000);
  EXPECT_EQ(lit(fichier), entete);
  close(verrou);
  EXPECT_EQ(texte(Sauveresul(serieExemple(), s, dossier)), "ok");
}

TEST_F(Sauve, ReadOnlyFileRefusedAndLeftAsItWas) {
  fs::create_directory(dossier);
  ASSERT_EQ(chown(dossier.c_str(), personne, personne), geteuid() == 0 ? 0 : -1);  // the folder itself is writable
  ecrit(fichier, "old\n");
  fs::permissions(fichier, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto r = dansEnfant([&] { return texte(Sauveresul(serieExemple(), s, dossier)); }, true);
  EXPECT_EQ(r, "Ne peut créer le fichier " + fichier.string() + ".");
  EXPECT_EQ(lit(fichier), "old\n");
  EXPECT_TRUE(autresFichiers().empty());
}

TEST_F(Sauve, UnwritableFolderOrHomeLeavesNoFile) {
  fs::create_directory(dossier);
  const auto lectureSeule = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dossier, lectureSeule);
  const fs::path maisonFermee = racine_ / "fermee";
  fs::create_directory(maisonFermee);
  fs::permissions(maisonFermee, lectureSeule);
  const auto r = dansEnfant(
      [&] {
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

TEST_F(Sauve, TwoCopiesAppendingAtOnceLoseNoLine) {
  constexpr int parCopie = 200;
  std::vector<pid_t> enfants;
  for (int copie = 1; copie <= 2; ++copie) {
    const pid_t pid = fork();
    if (pid == 0) {
      SystemeReel reel;
      EtatSerie e = serieExemple();
      for (int k = 0; k < parCopie; ++k) {
        e.questions = copie * 1000 + k;
        for (int essai = 0;; ++essai) {
          const auto r = Sauveresul(e, reel, dossier);
          if (!r) break;
          if (r->rfind("Ne peut ouvrir", 0) != 0 || essai > 20) _exit(1);  // only a lock time-out is retried
        }
      }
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
  for (std::size_t debut = entete.size(); debut < octets.size();) {
    const auto fin = octets.find("\r\n", debut);
    ASSERT_NE(fin, std::string::npos);
    const std::string ligne = octets.substr(debut, fin - debut);
    ++lignes;
    const auto pos = ligne.find(", Questions: ");
    ASSERT_NE(pos, std::string::npos) << ligne;
    vues.insert(std::atoi(ligne.c_str() + pos + 13));
    EXPECT_NE(ligne.find("Note: 13.33"), std::string::npos) << ligne;
    debut = fin + 2;
  }
  EXPECT_EQ(lignes, 2u * parCopie);
  EXPECT_EQ(vues.size(), 2u * parCopie);
  EXPECT_TRUE(autresFichiers().empty());
}
