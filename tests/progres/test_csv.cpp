/*
 * Runs the companion program with --csv on files written byte by byte, and compares its exit
 * status, its stderr and the CSV it writes with exact expected strings. The helpers write and read
 * in binary, so line ends and encodings count. Each test works in its own temporary folder, passes
 * the output path first and the inputs after it, then reads the output back. The last test calls
 * the command and the labelling function directly, without a child process.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CommandeCsv.h"
#include "DossierTemporaire.h"
#include "Etiquette.h"
#include "ExportCsv.h"
#include "SansAffichage.h"

namespace fs = std::filesystem;

namespace {
struct Dossier : DossierTemporaire {
  Dossier() : DossierTemporaire("progres-csv") {}
};

void ecrit(const fs::path& p, const std::string& octets) { ecritOctets(p, octets); }

std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

const std::string alice =
    "R\xE9sultat des tests\r\n"
    "14/03/2026 10:05:09 Reconnaissance auditive de tonalit\xE9s , Accords arp\xE9g\xE9s, jusqu'\xE0 3 alt\xE9rations, "
    "Questions: 9, Justes: 8, Fausses: 3, Abandons: 1, Rapidit\xE9: 8,66 sec., Note: 13,33\r\n"
    "ligne abîmée\r\n"
    "15/03/2026 Reconnaissance auditive de tonalit\xE9s , Avalanches, toutes tonalit\xE9s, "
    "Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, Rapidit\xE9: 1E-5 sec., Pas de notation\r\n";
// The counterpart of the first file: UTF-8, bare line feeds, year-first date, and a speed written
// "123." that must come out as 123.
const std::string bruno =
    "2026-03-16 21:00:00 Reconnaissance auditive de tonalités , fin de phrases, toutes tonalités, "
    "Questions: 12, Justes: 12, Fausses: 0, Abandons: 0, Rapidité: 123. sec., Note: 20\n";

// Decimal commas become points, 1E-5 is written out as 0.00001, a date without a time gets
// midnight, and "Pas de notation" leaves the last field empty. The second label holds a comma and
// quotes, so it is quoted with its inner quotes doubled.
const std::string attendu =
    "apprenant,date,exercice,niveau,questions,justes,fausses,abandons,rapidite,note\n"
    "Alice,2026-03-14T10:05:09,Accords arpégés,jusqu'à 3 altérations,9,8,3,1,8.66,13.33\n"
    "Alice,2026-03-15T00:00:00,Avalanches,Toutes armures,1,0,0,0,0.00001,\n"
    "\"Bruno, \"\"B\"\"\",2026-03-16T21:00:00,Fin de phrases,Toutes armures,12,12,0,0,123,20\n";

SortieProgramme lance(const std::vector<std::string>& arguments) {
  return lanceSansAffichage(TONALITES_PROGRES, arguments);
}
}  // namespace

TEST(Csv, ExactBytesFromTheCommandLine) {
  Dossier d;
  fs::create_directories(d.chemin / "Alice" / "Solfegarium");
  const fs::path a = d.chemin / "Alice" / "Solfegarium" / "Résultats.txt";
  // The label is taken from this file name, so its comma and quotes are what put CSV quoting to
  // the test.
  const fs::path b = d.chemin / "Bruno, \"B\".txt";
  ecrit(a, alice);
  ecrit(b, bruno);
  const fs::path sortie = d.chemin / "sortie.csv";
  const auto [statut, erreurs] = lance({"--csv", sortie.string(), a.string(), b.string()});
  EXPECT_EQ(statut, 0);
  EXPECT_EQ(lit(sortie), attendu);
  EXPECT_EQ(erreurs, "tonalites-progres: " + a.string() + ":3: ligne ignorée (nom du test absent) : ligne abîmée\n");
  EXPECT_EQ(lit(a), alice);  // never modified
}

// A file from elsewhere cannot write to the terminal: whatever a skipped line
// holds reaches stderr escaped, a 20 MB line is one skipped line, implausible
// lines are told like the others, and a negative speed is an empty field.
TEST(Csv, HostileLinesReachStderrEscapedAndOnce) {
  Dossier d;
  const std::string corps =
      " Reconnaissance auditive de tonalités , Accords arpégés, toutes tonalités, Questions: 9, Justes: 8, "
      "Fausses: 3, Abandons: 1, Rapidité: ";
  const std::string octets = "14/03/2026 10:05:09" + corps + "-4,5 sec., Note: 13,33\n" +  // line 1
                             "\x1B]0;titre\x07\x1B[2J\x1B[H\xC2\x9B" "31m\\n\x7F\r\n" +     // 2: ESC, BEL, C1 CSI
                             std::string(20 << 20, 'y') + "\n" +                              // 3
                             "14/03/9999 10:05:09" + corps + "8 sec., Note: 13,33\n" +           // 4
                             "14/03/2026 10:05:09" + corps + "1E+308 sec., Note: 13,33\n" +      // 5
                             "15/03/2026 10:05:09" + corps + "8 sec., Note: 13,33\n";            // 6
  // The escape character is in the name too: messages must show it escaped, whereas the CSV label
  // keeps the raw byte.
  const fs::path f = d.chemin / "d\x1B[2Jhostile.txt";
  ecrit(f, octets);
  const fs::path sortie = d.chemin / "sortie.csv";
  const auto [statut, erreurs] = lance({"--csv", sortie.string(), f.string()});
  EXPECT_EQ(statut, 0);
  const std::string nom = "tonalites-progres: " + d.chemin.string() + "/d\\x1B[2Jhostile.txt:";
  EXPECT_EQ(erreurs, nom + "2: ligne ignorée (nom du test absent) : \\x1B]0;titre\\x07\\x1B[2J\\x1B[H\\u009B31m\\\\n\\x7F\n" +
                         nom + "3: ligne ignorée (ligne trop longue) : " + std::string(300, 'y') + "…\n" + nom +
                         "4: ligne ignorée (année hors de 1990 à 2027) : 14/03/9999 10:05:09" + corps +
                         "8 sec., Note: 13,33\n" + nom + "5: ligne ignorée (rapidité invraisemblable) : 14/03/2026 10:05:09" +
                         corps + "1E+308 sec., Note: 13,33\n");
  // The cast matters where char is signed: the bytes of "é" would be negative there and fail the
  // comparison with 0x20.
  for (char c : erreurs) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  EXPECT_EQ(lit(sortie),
            "apprenant,date,exercice,niveau,questions,justes,fausses,abandons,rapidite,note\n"
            "d\x1B[2Jhostile,2026-03-14T10:05:09,Accords arpégés,Toutes armures,9,8,3,1,,13.33\n"
            "d\x1B[2Jhostile,2026-03-15T10:05:09,Accords arpégés,Toutes armures,9,8,3,1,8,13.33\n");
}

TEST(Csv, UnreadableFileWritesNothingAndExitsWithTwo) {
  Dossier d;
  const fs::path a = d.chemin / "a.txt";
  ecrit(a, alice);
  const fs::path sortie = d.chemin / "sortie.csv";
  // The missing file comes after a good one, so the absent output shows that nothing is written on
  // the strength of the first file alone.
  const auto [statut, erreurs] = lance({"--csv", sortie.string(), a.string(), (d.chemin / "absent.txt").string()});
  EXPECT_EQ(statut, 2);
  EXPECT_FALSE(fs::exists(sortie));
  EXPECT_EQ(erreurs, "tonalites-progres: Le fichier " + (d.chemin / "absent.txt").string() +
                         " n'existe pas. Rien n'est écrit.\n");
  EXPECT_EQ(lance({"--csv"}).statut, 2);
  EXPECT_EQ(lance({"--csv", (d.chemin / "pas/de/dossier.csv").string(), a.string()}).statut, 2);
}

TEST(Csv, HeaderAloneForAnEmptyFileAndLabels) {
  Dossier d;
  const fs::path v = d.chemin / "vide.txt";
  ecrit(v, "");
  const fs::path sortie = d.chemin / "sortie.csv";
  EXPECT_EQ(commandeCsv(sortie, {v}, {}), 0);
  EXPECT_EQ(lit(sortie), "apprenant,date,exercice,niveau,questions,justes,fausses,abandons,rapidite,note\n");

  // The label is the folder holding the file, passing over Solfegarium; a repeated label is
  // numbered, as in "Zoé (2)". A file with another name, or with no folder, gives its own name
  // without the extension.
  const std::vector<fs::path> fichiers = {"/classe/Zoé/Résultats.txt", "/home/zoe/Solfegarium/Résultats.txt",
                                          "/classe/Zoé/Résultats.txt", "marc.txt", "Résultats.txt"};
  EXPECT_EQ(etiquettes(fichiers), (std::vector<std::string>{"Zoé", "zoe", "Zoé (2)", "marc", "Résultats"}));
}
