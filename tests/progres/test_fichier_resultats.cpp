#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "DossierTemporaire.h"
#include "FichierResultats.h"
#include "LigneLue.h"
#include "Sauveresul.h"
#include "SerieExemple.h"
#include "SystemeVirtuel.h"
#include "TexteNombre.h"

namespace fs = std::filesystem;

namespace {

struct Dossier : DossierTemporaire {
  Dossier() : DossierTemporaire("progres") {}
};

void ecrit(const fs::path& p, const std::string& octets) { ecritOctets(p, octets); }

const std::string ligneType =
    " Reconnaissance auditive de tonalit\xE9s , Accords arp\xE9g\xE9s, jusqu'\xE0 3 alt\xE9rations, Questions: 9, "
    "Justes: 8, Fausses: 3, Abandons: 1, Rapidit\xE9: 8.66 sec., Note: 13.33";

OptionsLecture options(std::optional<OrdreDate> machine = OrdreDate::jourMoisAnnee,
                       std::optional<OrdreDate> region = std::nullopt) {
  OptionsLecture o;
  o.anneeCourante = 2026;
  o.ordreMachine = machine;
  o.ordreRegion = region;
  return o;
}

}  // namespace

// Lines written by the trainer's own results code read back to what it wrote.
TEST(FichierResultats, RoundTripThroughTheResultsWriterInSeveralRegions) {
  struct Region {
    const char* nom;
    FormatsRegionaux f;
    OrdreDate ordre;
    bool marquePerdue;  // a 12-hour marker outside the code page
  };
  const Region regions[] = {
      {"fr_FR", formatsRegionaux("%d/%m/%Y", "%H:%M:%S", ","), OrdreDate::jourMoisAnnee, false},
      {"en_US", formatsRegionaux("%m/%d/%Y", "%r"), OrdreDate::moisJourAnnee, false},
      {"de_DE", formatsRegionaux("%d.%m.%Y", "%T", ","), OrdreDate::jourMoisAnnee, false},
      {"ja_JP", formatsRegionaux("%Y年%m月%d日", "%H時%M分%S秒"), OrdreDate::anneeMoisJour, false},
      {"ja_JP 12 h", formatsRegionaux("%Y年%m月%d日", "%p%I時%M分%S秒", ".", "午前", "午後"), OrdreDate::anneeMoisJour,
       true},
      {"C", formatsRegionaux("%m/%d/%y", "%H:%M:%S"), OrdreDate::moisJourAnnee, false},
  };
  const HeureLocale quand[] = {
      {2026, 1, 2, 0, 0, 0, 0},     {2026, 1, 2, 0, 30, 5, 0},  {2026, 1, 2, 12, 0, 1, 0},
      {2026, 1, 13, 23, 59, 59, 0}, {2026, 2, 28, 9, 8, 7, 0},  {2026, 12, 31, 13, 14, 15, 0},
  };
  const EtatSerie etats[] = {
      serieJugee(1, 1, 9, 8, 3, 1, 78),       serieJugee(2, 2, 1, 0, 0, 0, 0),   serieJugee(3, 1, 12, 12, 0, 0, 49.5),
      serieJugee(4, 2, 40, 13, 30, 27, 1000), serieJugee(5, 1, 7, 1, 0, 6, 0.7), serieJugee(6, 2, 3, 3, 1, 0, 3661),
  };
  for (const auto& r : regions) {
    Dossier d;
    for (std::size_t i = 0; i < std::size(quand); ++i) {
      SystemeVirtuel s(quand[i]);
      s.regionaux = r.f;
      ASSERT_FALSE(Sauveresul(etats[i], s, d.chemin));
    }
    // The user's own order is another one: the file alone decides.
    const auto autre = r.ordre == OrdreDate::jourMoisAnnee ? OrdreDate::moisJourAnnee : OrdreDate::jourMoisAnnee;
    const FichierLu lu = litFichier(d.chemin / "Résultats.txt", options(autre));
    ASSERT_FALSE(lu.erreur) << r.nom;
    EXPECT_TRUE(lu.ignorees.empty()) << r.nom << ": " << (lu.ignorees.empty() ? "" : lu.ignorees[0].texte);
    EXPECT_EQ(lu.ordre, r.ordre) << r.nom;
    ASSERT_EQ(lu.series.size(), std::size(etats)) << r.nom;
    for (std::size_t i = 0; i < std::size(etats); ++i) {
      const SerieLue& s = lu.series[i];
      const EtatSerie& e = etats[i];
      const HeureLocale& h = quand[i];
      EXPECT_EQ(s.ligne, i + 2);
      EXPECT_EQ(s.exercice, e.exercice);
      EXPECT_EQ(s.niveau, e.niveau);
      EXPECT_EQ(s.questions, e.questions);
      EXPECT_EQ(s.justes, e.justes);
      EXPECT_EQ(s.fausses, e.fausses);
      EXPECT_EQ(s.abandons, e.abandons);
      // As cut by the writer: the same value as the written text, close to the true one.
      const double vitesse = e.reflexion / e.questions;
      ASSERT_TRUE(s.rapidite);
      EXPECT_DOUBLE_EQ(*s.rapidite, *lisNombre(texteNombre(vitesse, 4, "."))) << r.nom;
      EXPECT_NEAR(*s.rapidite, vitesse, std::max(0.1, vitesse * 0.01));
      EXPECT_EQ(s.note.has_value(), e.moyenne != EtatSerie::pasDeNote);
      if (s.note) {
        EXPECT_NEAR(*s.note, e.moyenne, 0.01) << r.nom;
      }
      EXPECT_EQ(s.quand.annee, h.annee);
      EXPECT_EQ(s.quand.mois, h.mois);
      EXPECT_EQ(s.quand.jour, h.jour);
      EXPECT_EQ(s.quand.minute, h.minute);
      EXPECT_EQ(s.quand.seconde, h.seconde);
      const bool minuit = h.heure == 0 && h.minute == 0 && h.seconde == 0;
      if (r.marquePerdue && !minuit) {
        EXPECT_EQ(s.quand.heure % 12, h.heure % 12) << r.nom;
        EXPECT_EQ(s.quand.heureIncertaine, h.heure % 12 != 0 || h.heure == 12 || h.heure == 0) << r.nom;
      } else {
        EXPECT_EQ(s.quand.heure, h.heure) << r.nom << " " << i;
        EXPECT_FALSE(s.quand.heureIncertaine);
      }
    }
  }
}

TEST(FichierResultats, EncodingPerLineBomAndLineEnds) {
  const std::string ligneUtf8 =
      "15/03/2026 10:00:00 Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: 2, "
      "Justes: 2, Fausses: 0, Abandons: 0, Rapidité: 2 sec., Note: 20";
  struct Cas {
    const char* nom;
    std::string octets;
    std::size_t series;
  };
  const std::string entete = "R\xE9sultat des tests";
  const Cas cas[] = {
      {"CR LF", entete + "\r\n14/03/2026 10:05:09" + ligneType + "\r\n", 1},
      {"LF, no end on the last", entete + "\n14/03/2026 10:05:09" + ligneType + "\n" + ligneUtf8, 2},
      {"CR", entete + "\r14/03/2026 10:05:09" + ligneType + "\r" + ligneUtf8 + "\r", 2},
      {"BOM and a UTF-8 header, then both encodings",
       "\xEF\xBB\xBFRésultat des tests\r\n" + ligneUtf8 + "\n16/03/2026 10:05:09" + ligneType + "\r\n", 2},
      {"no header, blank lines", "\r\n14/03/2026 10:05:09" + ligneType + "\r\n\r\n  \r\n" + ligneUtf8, 2},
  };
  for (const auto& c : cas) {
    const FichierLu lu = litOctets(c.octets, options());
    EXPECT_EQ(lu.series.size(), c.series) << c.nom;
    EXPECT_TRUE(lu.ignorees.empty()) << c.nom << ": " << (lu.ignorees.empty() ? "" : lu.ignorees[0].texte);
    EXPECT_FALSE(lu.vide);
  }
  const FichierLu lu = litOctets(entete + "\r\n\r\n", options());
  EXPECT_TRUE(lu.vide);
  EXPECT_TRUE(litOctets("", options()).vide);
}

TEST(FichierResultats, SkippedLinesAreCountedWithNumberTextAndReason) {
  const std::string octets = "R\xE9sultat des tests\r\n14/03/2026 10:05:09" + ligneType +
                             "\r\nbonjour\r\n14/03/2026 10:05:09 Reconnaissance auditive de tonalit\xE9s , Accords\r\n" +
                             std::string(1 << 20, 'x') + "\r\n99/99/2026 10:05:09" + ligneType + "\r\n";
  const FichierLu lu = litOctets(octets, options());
  ASSERT_EQ(lu.series.size(), 1u);
  ASSERT_EQ(lu.ignorees.size(), 4u);
  EXPECT_EQ(lu.ignorees[0].numero, 3u);
  EXPECT_EQ(lu.ignorees[0].texte, "bonjour");
  EXPECT_EQ(lu.ignorees[0].raison, "nom du test absent");
  EXPECT_EQ(lu.ignorees[1].numero, 4u);
  EXPECT_EQ(lu.ignorees[1].texte, "14/03/2026 10:05:09 Reconnaissance auditive de tonalités , Accords");
  EXPECT_EQ(lu.ignorees[2].raison, "ligne trop longue");
  EXPECT_LT(lu.ignorees[2].texte.size(), 400u);
  EXPECT_EQ(lu.ignorees[3].numero, 6u);
  EXPECT_EQ(lu.ignorees[3].raison, "date illisible en jour/mois/année");
}

// The order under which most lines read in sequence wins; on a tie, the
// user's own; then day-month-year.
TEST(FichierResultats, DateOrderDecidedByTheFileThenByTheUsersLocale) {
  const auto fichier = [](std::initializer_list<const char*> dates) {
    std::string o = "R\xE9sultat des tests\r\n";
    for (const char* d : dates) o += d + ligneType + "\r\n";
    return o;
  };
  constexpr auto jma = OrdreDate::jourMoisAnnee;
  constexpr auto mja = OrdreDate::moisJourAnnee;
  constexpr auto amj = OrdreDate::anneeMoisJour;
  struct Cas {
    const char* nom;
    std::string octets;
    OrdreDate local, attendu;
  };
  const Cas cas[] = {
      {"a day above 12", fichier({"03/04/2026 10:00:00", "13/04/2026 10:00:00"}), mja, jma},
      {"a month day above 12", fichier({"04/13/2026 10:00:00"}), jma, mja},
      {"order of the lines: 3 then 4 March, not 4 then 3 April",
       fichier({"03/04/2026 10:00:00", "04/03/2026 10:00:00", "04/03/2026 11:00:00"}), jma, mja},
      {"a clock set back an hour is no going back",
       fichier({"05/04/2026 10:00:00", "05/04/2026 09:30:00", "06/04/2026 10:00:00"}), jma, jma},
      {"ambiguous: the user's own order", fichier({"01/02/2026 10:00:00", "03/04/2026 10:00:00"}), mja, mja},
      {"ambiguous: the user's own order (2)", fichier({"01/02/2026 10:00:00", "03/04/2026 10:00:00"}), jma, jma},
      {"two-digit years, every order possible", fichier({"01/02/03 10:00:00"}), amj, amj},
      {"year first", fichier({"26.1.2 10:00:00", "26.1.20 10:00:00"}), jma, amj},
  };
  for (const auto& c : cas) EXPECT_EQ(litOctets(c.octets, options(c.local)).ordre, c.attendu) << c.nom;

  // The user's choice is kept, and what does not read under it is skipped.
  OptionsLecture impose = options();
  impose.ordreImpose = mja;
  const FichierLu lu = litOctets(fichier({"03/04/2026 10:00:00", "13/04/2026 10:00:00"}), impose);
  EXPECT_TRUE(lu.ordreImpose);
  EXPECT_EQ(lu.ordre, mja);
  ASSERT_EQ(lu.series.size(), 1u);
  EXPECT_EQ(lu.series[0].quand.iso(), "2026-03-04T10:00:00");
  EXPECT_EQ(lu.ignorees.size(), 1u);
  EXPECT_EQ(lu.lisiblesParOrdre, (std::array<std::size_t, 3>{2, 1, 0}));
}

// Among orders that read as many lines in sequence: the way the dates are
// written (dots, or hyphens with the year last: day first), then the order of
// this machine's format, then the region's, then day first. An order that
// reads more lines always wins.
TEST(FichierResultats, DateOrderOfATieFromTheWritingThenTheMachineThenTheRegion) {
  const auto fichier = [](std::initializer_list<const char*> dates) {
    std::string o = "R\xE9sultat des tests\r\n";
    for (const char* d : dates) o += d + std::string(" 10:00:00") + ligneType + "\r\n";
    return o;
  };
  constexpr auto jma = OrdreDate::jourMoisAnnee;
  constexpr auto mja = OrdreDate::moisJourAnnee;
  constexpr auto amj = OrdreDate::anneeMoisJour;
  constexpr std::optional<OrdreDate> aucun;
  const std::string points = fichier({"04.05.2026", "06.05.2026"});
  const std::string tirets = fichier({"04-05-2026", "06-05-2026"});
  const std::string tiretsCourts = fichier({"04-05-26", "06-05-26"});  // the year could be first
  const std::string barres = fichier({"04/05/2026", "06/05/2026"});
  const std::string barresCourtes = fichier({"01/02/03", "01/02/04"});  // every order reads
  const std::string idem = fichier({"04 05 2026", "06 05 2026"});  // blanks alone
  struct Cas {
    const char* nom;
    const std::string& octets;
    std::optional<OrdreDate> machine, region;
    OrdreDate attendu;
  };
  const Cas cas[] = {
      // (a) the writing, whatever the machine and the region
      {"dots", points, mja, mja, jma},
      {"dots, nothing known", points, aucun, aucun, jma},
      {"hyphens, year last", tirets, mja, mja, jma},
      // (b) this machine's format, each order
      {"hyphens, two-digit year: machine month first", tiretsCourts, mja, jma, mja},
      {"hyphens, two-digit year: machine year first", tiretsCourts, amj, jma, amj},
      {"slashes: machine month first", barres, mja, jma, mja},
      {"slashes: machine day first", barres, jma, mja, jma},
      {"blanks: machine month first", idem, mja, jma, mja},
      {"two-digit years: machine year first", barresCourtes, amj, mja, amj},
      // (c) the region the environment names, when the machine's order is unknown or not tied
      {"slashes: machine unknown, region month first", barres, aucun, mja, mja},
      {"slashes: machine year first cannot read them, region month first", barres, amj, mja, mja},
      {"two-digit years: machine unknown, region year first", barresCourtes, aucun, amj, amj},
      // (d) day first
      {"slashes: nothing known", barres, aucun, aucun, jma},
      {"slashes: region year first cannot read them", barres, aucun, amj, jma},
      {"two-digit years: nothing known", barresCourtes, aucun, aucun, jma},
      {"no date at all: every order ties, the machine's", fichier({}), mja, jma, mja},
      {"no date at all, nothing known", fichier({}), aucun, aucun, jma},
      // no tie: the file decides
      {"dots, month first (a day above 12)", fichier({"05.04.2026", "05.13.2026"}), jma, jma, mja},
      {"dots, year first", fichier({"2026.05.04", "2026.05.06"}), mja, mja, amj},
      {"slashes, day above 12: machine month first", fichier({"04/05/2026", "13/05/2026"}), mja, mja, jma},
      {"hyphens, ISO dates: machine day first", fichier({"2026-05-04", "2026-05-06"}), jma, jma, amj},
  };
  for (const auto& c : cas) {
    const FichierLu lu = litOctets(c.octets, options(c.machine, c.region));
    EXPECT_EQ(lu.ordre, c.attendu) << c.nom;
    EXPECT_FALSE(lu.ordreImpose) << c.nom;
  }
}

// A year before the trainer could have written it or after next year makes
// its line unreadable, listed with the others; the bounds read.
TEST(FichierResultats, ImplausibleYearsAreRefused) {
  std::string octets = "R\xE9sultat des tests\r\n";
  for (const char* date : {"01/01/0001", "31/12/1989", "01/01/1990", "31/12/2027", "01/01/2028", "31/12/9999",
                           "01/01/47"})  // two-digit: 1947
    octets += date + std::string(" 10:00:00") + ligneType + "\r\n";
  const FichierLu lu = litOctets(octets, options());
  EXPECT_EQ(lu.ordre, OrdreDate::jourMoisAnnee);
  ASSERT_EQ(lu.series.size(), 2u);
  EXPECT_EQ(lu.series[0].quand.iso(), "1990-01-01T10:00:00");
  EXPECT_EQ(lu.series[1].quand.iso(), "2027-12-31T10:00:00");
  ASSERT_EQ(lu.ignorees.size(), 5u);
  const std::size_t numeros[] = {2, 3, 6, 7, 8};
  for (std::size_t k = 0; k < lu.ignorees.size(); ++k) {
    EXPECT_EQ(lu.ignorees[k].numero, numeros[k]);
    EXPECT_EQ(lu.ignorees[k].raison, "année hors de 1990 à 2027");
  }
  // A date read with an implausible year counts for no order: two lines of
  // year 1 do not outweigh one dated year first.
  std::string an1;
  for (const char* date : {"01/02/0001", "01/03/0001", "2026/01/02"}) an1 += date + std::string(" 10:00:00") + ligneType + "\n";
  EXPECT_EQ(litOctets(an1, options()).ordre, OrdreDate::anneeMoisJour);
}

// A 20 MB line with no line end is one line, skipped once, whether the file
// is read in pieces or held whole; the lines after it keep their numbers.
TEST(FichierResultats, AVeryLongLineIsOneSkippedLine) {
  Dossier d;
  const std::string octets = "R\xE9sultat des tests\r\n14/03/2026 10:05:09" + ligneType + "\r\n" +
                             std::string(20 << 20, 'x') + "\r\n15/03/2026 10:05:09" + ligneType +
                             "\r\nbonjour\x1B]0;titre\x07\r\n";
  const fs::path f = d.chemin / "long.txt";
  ecrit(f, octets);
  for (const FichierLu& lu : {litFichier(f, options()), litOctets(octets, options())}) {
    ASSERT_FALSE(lu.erreur);
    ASSERT_EQ(lu.series.size(), 2u);
    EXPECT_EQ(lu.series[0].ligne, 2u);
    EXPECT_EQ(lu.series[1].ligne, 4u);
    ASSERT_EQ(lu.ignorees.size(), 2u);
    EXPECT_EQ(lu.ignorees[0].numero, 3u);
    EXPECT_EQ(lu.ignorees[0].raison, "ligne trop longue");
    EXPECT_EQ(lu.ignorees[0].texte, std::string(300, 'x') + "…");
    EXPECT_EQ(lu.ignorees[1].numero, 5u);
    EXPECT_EQ(lu.ignorees[1].texte, "bonjour\\x1B]0;titre\\x07");  // escaped, never raw
  }
}

TEST(FichierResultats, FilesThatCannotBeReadGiveAClearMessage) {
  Dossier d;
  const fs::path texte = d.chemin / "texte.txt";
  ecrit(texte, "R\xE9sultat des tests\r\n14/03/2026 10:05:09" + ligneType + "\r\n");
  const fs::path binaire = d.chemin / "binaire.bin";
  std::string octets(4096, '\0');
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7);
  ecrit(binaire, octets);
  const fs::path tube = d.chemin / "tube";
  ASSERT_EQ(mkfifo(tube.c_str(), 0600), 0);
  const fs::path vide = d.chemin / "vide.txt";
  ecrit(vide, "");

  struct Cas {
    fs::path chemin;
    std::string erreur;
  };
  const Cas cas[] = {
      {d.chemin / "absent.txt", "Le fichier " + (d.chemin / "absent.txt").string() + " n'existe pas."},
      {d.chemin, d.chemin.string() + " est un dossier, pas un fichier de résultats."},
      {binaire, "Le fichier " + binaire.string() + " n'est pas un fichier de résultats (contenu binaire)."},
      {tube, tube.string() + " n'est pas un fichier ordinaire."},  // opened without waiting for a writer
  };
  for (const auto& c : cas) {
    const FichierLu lu = litFichier(c.chemin, options());
    ASSERT_TRUE(lu.erreur) << c.chemin;
    EXPECT_EQ(*lu.erreur, c.erreur);
    EXPECT_TRUE(lu.series.empty());
  }
  EXPECT_TRUE(litFichier(vide, options()).vide);
  EXPECT_FALSE(litFichier(vide, options()).erreur);

  // Read-only: the file is left exactly as it was, its time too.
  const auto avant = fs::last_write_time(texte);
  const FichierLu lu = litFichier(texte, options());
  EXPECT_EQ(lu.series.size(), 1u);
  EXPECT_EQ(fs::last_write_time(texte), avant);
  fs::permissions(texte, fs::perms::owner_read);
  EXPECT_EQ(litFichier(texte, options()).series.size(), 1u);
}

// A file is read in pieces: lines across two pieces, a CR LF cut between
// them and lines longer than a piece read as the same bytes held at once.
TEST(FichierResultats, FileReadInPiecesReadsLikeTheWholeBytes) {
  Dossier d;
  std::string octets = "\xEF\xBB\xBFR\xE9sultat des tests\r\n";
  const char* fins[] = {"\r\n", "\n", "\r"};
  std::size_t k = 0;
  while (octets.size() < 1500000) {
    const int jour = 1 + static_cast<int>(k / 2000 % 28);
    octets += (jour < 10 ? "0" : "") + std::to_string(jour) + "/03/2026 10:05:09" + ligneType;
    octets += std::string(k % 37, ' ');  // moves the line ends across the pieces
    octets += fins[k % 3];
    if (k % 997 == 0) octets += std::string(300000 + k, k % 2 ? 'x' : '\xE9') + "\r\n";
    if (k % 1001 == 0) octets += "99/99/2026" + ligneType + "\r\n";
    ++k;
  }
  const fs::path f = d.chemin / "long.txt";
  ecrit(f, octets);
  const FichierLu entier = litOctets(octets, options());
  const FichierLu morceaux = litFichier(f, options());
  ASSERT_FALSE(morceaux.erreur);
  ASSERT_EQ(morceaux.series.size(), entier.series.size());
  EXPECT_EQ(morceaux.series.size(), k);
  for (std::size_t i = 0; i < entier.series.size(); ++i) {
    EXPECT_EQ(morceaux.series[i].ligne, entier.series[i].ligne);
    EXPECT_EQ(morceaux.series[i].quand.cle(), entier.series[i].quand.cle());
  }
  ASSERT_EQ(morceaux.ignorees.size(), entier.ignorees.size());
  for (std::size_t i = 0; i < entier.ignorees.size(); ++i) {
    EXPECT_EQ(morceaux.ignorees[i].numero, entier.ignorees[i].numero);
    EXPECT_EQ(morceaux.ignorees[i].raison, entier.ignorees[i].raison);
    EXPECT_EQ(morceaux.ignorees[i].texte, entier.ignorees[i].texte);
  }
  EXPECT_GT(entier.ignorees.size(), 4u);
}
