// The confusions read from hand-made answers journals: the table of keys
// asked against keys answered, the kinds of wrong answer per learner and for
// the class, the per-key figures, the filters, the questions behind a cell,
// and the CSV export of every event through the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Calendrier.h"
#include "Confusions.h"
#include "DossierTemporaire.h"
#include "Exercices.h"
#include "ExportReponses.h"
#include "SansAffichage.h"
#include "SchemaJournal.h"

namespace fs = std::filesystem;
using G = GenreEvenement;

namespace {
// One row of a hand-made journal, in the order series, question, key asked, kind, key answered,
// milliseconds, level. The defaults let a question or a replay stop at its kind: 0 stands for no
// key answered and -1 for no time.
struct Ev {
  const char* serie;
  int question;
  int demande;
  G genre;
  int repondu = 0;
  int temps = -1;
  int niveau = 1;
};

// Writes the events in the order given, all under exercise 1. It returns void because the ASSERT
// macros need it, and a failed one leaves only this function: the caller goes on with the journal
// as it then stands.
void ecritJournal(const fs::path& chemin, const std::vector<Ev>& evenements) {
  JournalOuvert j = ouvreJournalEcriture(chemin);
  ASSERT_FALSE(j.erreur) << *j.erreur;
  ASSERT_TRUE(j.base.execute("BEGIN"));  // one transaction for the whole hand-made journal: quicker
  for (const Ev& e : evenements) {
    EvenementReponse r;
    r.serie = e.serie;
    r.question = e.question;
    r.exercice = 1;
    r.niveau = e.niveau;
    r.tonDemande = e.demande;
    r.genre = e.genre;
    r.tonRepondu = e.repondu;
    // Only a negative time leaves the field empty; 0 would be stored as a real time.
    if (e.temps >= 0) r.tempsMs = e.temps;
    // Every event carries its series' start as its date, so the tests expect the same text for
    // both.
    r.date = e.serie;
    ASSERT_TRUE(ecritEvenement(j.base, r)) << j.base.erreur();
  }
  ASSERT_TRUE(j.base.execute("COMMIT"));
}

// Each text serves as both the series' identifier and its date. In time the order is s1, s3, s2:
// 1, 5 and 8 March.
constexpr const char* s1 = "2026-03-01T10:00:00+01:00";
constexpr const char* s2 = "2026-03-08T10:00:00+01:00";
constexpr const char* s3 = "2026-03-05T09:00:00+00:00";

// Alice: DO majeur taken for la mineur and do mineur, then found; SOL at once;
// DO given up; la mineur taken for DO majeur; a week later DO at once and a
// question left unanswered by a reset.
const std::vector<Ev> alice{
    {s1, 1, 1, G::question},         {s1, 1, 1, G::fausse, 22, 1000}, {s1, 1, 1, G::fausse, 13, 2000},
    {s1, 1, 1, G::reecoute, 0, 2500}, {s1, 1, 1, G::juste, 1, 3000},   {s1, 2, 8, G::question},
    {s1, 2, 8, G::juste, 8, 1500},    {s1, 3, 1, G::question},         {s1, 3, 1, G::abandon, 0, 4000},
    {s1, 4, 22, G::question},         {s1, 4, 22, G::fausse, 1, 900},  {s1, 4, 22, G::juste, 22, 2000},
    {s2, 1, 1, G::question},          {s2, 1, 1, G::juste, 1, 1000},   {s2, 2, 1, G::question},
};
// Bruno, at the second level: RE taken for MIb, LA and FA before he finds it.
const std::vector<Ev> bruno{
    {s3, 1, 3, G::question, 0, -1, 2},  {s3, 1, 3, G::fausse, 4, 500, 2}, {s3, 1, 3, G::fausse, 10, 700, 2},
    {s3, 1, 3, G::fausse, 6, 900, 2}, {s3, 1, 3, G::juste, 3, 1100, 2},
};

// Both journals are written and read back afresh for each test. The order of the members matters:
// the paths are built from dossier, so it has to be declared before them.
class Confusions_ : public ::testing::Test {
 protected:
  void SetUp() override {
    ecritJournal(cheminAlice, alice);
    ecritJournal(cheminBruno, bruno);
    a = litJournal(cheminAlice);
    b = litJournal(cheminBruno);
    ASSERT_FALSE(a.erreur);
    ASSERT_FALSE(b.erreur);
    // The list holds pointers to a and b, so it is filled once both are read, and they have to
    // live as long as it is used.
    journaux = {{"Alice", &a}, {"Bruno", &b}};
  }
  DossierTemporaire dossier{"confusions"};
  fs::path cheminAlice = dossier.chemin / "alice.sqlite", cheminBruno = dossier.chemin / "bruno.sqlite";
  JournalLu a, b;
  std::vector<JournalApprenant> journaux;
};
}  // namespace

// Of the 20 events, 12 are answers: Alice gives 8 (four right, three wrong, one given up) and
// Bruno 4. Her six questions and one replay, and his one question, count only in evenements.
TEST_F(Confusions_, TheTableCountsEveryAnswerGiven) {
  EXPECT_EQ(a.reponses.size(), alice.size());
  EXPECT_EQ(a.series.size(), 2u);
  const Confusions c = calculeConfusions(journaux);
  const auto& n = c.table.n;
  // d is the key asked and r the key answered, with giving up as a column of its own. Cell 1/1
  // holds 2 because DO is found once in s1 and once in s2.
  struct Cellule { int d, r; std::int64_t compte; };
  for (const Cellule x : {Cellule{1, 1, 2}, {1, 22, 1}, {1, 13, 1}, {1, colonneAbandon, 1}, {8, 8, 1}, {22, 1, 1},
                          {22, 22, 1}, {3, 3, 1}, {3, 4, 1}, {3, 10, 1}, {3, 6, 1}})
    EXPECT_EQ(n[x.d][x.r], x.compte) << x.d << " → " << x.r;
  // Two right, one la mineur, one do mineur and one given up make the 5.
  EXPECT_EQ(c.table.ligne(1), 5);
  EXPECT_EQ(c.table.total(), 12) << "replays and questions are not answers";
  EXPECT_EQ(c.evenements, static_cast<std::int64_t>(alice.size() + bruno.size()));
}

TEST_F(Confusions_, KindsOfWrongAnswerPerLearnerAndForTheClass) {
  const Confusions c = calculeConfusions(journaux);
  ASSERT_EQ(c.parApprenant.size(), 2u);
  // In the order relative, parallel, fifth, semitone, other.
  EXPECT_EQ(c.parApprenant[0].apprenant, "Alice");
  // DO and la mineur are taken for each other once each way, which gives two relatives; do mineur
  // for DO is the parallel.
  EXPECT_EQ(c.parApprenant[0].n, (std::array<std::int64_t, 5>{2, 1, 0, 0, 0}));
  EXPECT_EQ(c.parApprenant[1].apprenant, "Bruno");
  // For RE, LA is the fifth, MIb the semitone, and FA fits none of the named kinds.
  EXPECT_EQ(c.parApprenant[1].n, (std::array<std::int64_t, 5>{0, 0, 1, 1, 1}));
  EXPECT_EQ(c.classe.n, (std::array<std::int64_t, 5>{2, 1, 1, 1, 1}));
  EXPECT_EQ(c.classe.fausses(), 6);
}

// The rate counts questions whose first answer is right, among those answered or given up. RE and
// la mineur are both found only after a wrong answer, so they stand at 0, ahead of DO at 1/3 and
// SOL at 1.
TEST_F(Confusions_, PerKeyWeakestFirstWithTheChangeBetweenHalves) {
  const Confusions c = calculeConfusions(journaux);
  ASSERT_EQ(c.tons.size(), 4u);
  EXPECT_EQ(c.tons[0].ton, 3);
  EXPECT_EQ(c.tons[1].ton, 22);
  EXPECT_EQ(c.tons[2].ton, 1);
  EXPECT_EQ(c.tons[3].ton, 8);
  const StatTon& doMaj = c.tons[2];
  EXPECT_EQ(doMaj.questions, 4);
  EXPECT_EQ(doMaj.repondues, 3) << "the question left by a reset has no answer";
  EXPECT_DOUBLE_EQ(*doMaj.taux(), 1.0 / 3);
  EXPECT_DOUBLE_EQ(*doMaj.tauxAbandon(), 1.0 / 3);
  // Only right answers enter the mean: (3000 + 1000) / 2. The 4000 ms before giving up are left
  // out.
  EXPECT_DOUBLE_EQ(*doMaj.tempsMoyenMs(), 2000);
  EXPECT_DOUBLE_EQ(*doMaj.tauxPremiereMoitie, 0);  // 1 and 5 March: wrong first, then given up
  EXPECT_DOUBLE_EQ(*doMaj.tauxSecondeMoitie, 1);   // 8 March: right at once
  EXPECT_DOUBLE_EQ(*c.tons[3].taux(), 1);
  EXPECT_DOUBLE_EQ(*c.tons[3].tempsMoyenMs(), 1500);
  EXPECT_FALSE(c.tons[3].tauxSecondeMoitie) << "SOL was not asked in the second half";
}

// The filter is reset to {} between cases, so that each criterion is tried alone.
TEST_F(Confusions_, FiltersAndTheQuestionsBehindACell) {
  FiltreReponses f;
  f.apprenant = "Bruno";
  EXPECT_EQ(calculeConfusions(journaux, f).table.total(), 4);
  f = {};
  f.filtre.niveau = 2;
  EXPECT_EQ(calculeConfusions(journaux, f).table.ligne(3), 4);
  EXPECT_EQ(calculeConfusions(journaux, f).table.ligne(1), 0);
  f = {};
  // From 6 March on, only s2 remains: one right answer, and a question without an answer that adds
  // nothing to the table.
  f.filtre.debut = DateHeure{2026, 3, 6, 0, 0, 0}.cle();
  const Confusions tard = calculeConfusions(journaux, f);
  EXPECT_EQ(tard.table.total(), 1);
  EXPECT_EQ(tard.table.n[1][1], 1);

  // Leads back from a cell to its questions: la mineur was answered for DO only in question 1 of
  // s1. The list sizes below match the cells of the table, 1 given up and 2 right.
  const auto liste = questionsDe(journaux, {}, 1, 22);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].apprenant, "Alice");
  EXPECT_EQ(liste[0].serie, s1);
  EXPECT_EQ(liste[0].question, 1);
  EXPECT_EQ(liste[0].date, s1);
  EXPECT_EQ(questionsDe(journaux, {}, 1, colonneAbandon).size(), 1u);
  EXPECT_EQ(questionsDe(journaux, {}, 1, 1).size(), 2u);
}

// The key holds the local time without its offset, so the offset has to be kept beside it to write
// the same text again. The refused texts include a blank for the T, a Z for the offset, hour 24
// and an offset of 15 hours.
TEST(JournalLu, DatesReadBackAndWrittenAgain) {
  for (const char* t : {"2026-03-01T10:00:00+01:00", "1999-12-31T23:59:59-05:30", "2024-02-29T00:00:00+00:00"}) {
    std::int16_t decalage = 0;
    const auto d = dateJournal(t, &decalage);
    ASSERT_TRUE(d) << t;
    EXPECT_EQ(texteDateJournal(d->cle(), decalage), t);
  }
  for (const char* t : {"", "2026-03-01 10:00:00+01:00", "2026-13-01T10:00:00+01:00", "2026-03-01T10:00:00Z",
                        "2026-03-01T24:00:00+01:00", "2026-03-01T10:00:00+15:00", "2026-03-01T10:0a:00+01:00"})
    EXPECT_FALSE(dateJournal(t)) << t;
  // One instant written at three offsets, across midnight and the year's end.
  for (const char* t : {"2026-01-01T00:30:00+01:00", "2025-12-31T23:30:00+00:00", "2025-12-31T18:00:00-05:30"}) {
    const auto d = lisDateDecalee(t);
    ASSERT_TRUE(d) << t;
    // 00:30 less one hour and 18:00 plus five and a half hours both give 23:30 on 31 December.
    // With an offset of 0, local seconds are UTC seconds, which gives the expected value.
    EXPECT_EQ(d->secondesUtc(), (DateDecalee{2025, 12, 31, 23, 30, 0, 0}.secondesLocales())) << t;
    // Equal instants still keep their own offset when written.
    EXPECT_EQ(texteDateDecalee(*d), t);
  }
}

// Each of the eighteen digits of a valid text replaced by the characters on
// either side of the digits ('/' and ':'), a letter, a blank or a byte above
// ASCII: never read.
TEST(JournalLu, DatesWithAnyDigitReplacedAreRefused) {
  const std::string juste = "2026-03-14T10:05:09+01:00";
  ASSERT_TRUE(lisDateDecalee(juste));
  int chiffres = 0;
  for (std::size_t i = 0; i < juste.size(); ++i) {
    if (juste[i] < '0' || juste[i] > '9') continue;
    ++chiffres;
    for (const char c : {'/', ':', 'a', ' ', static_cast<char>(0xC3)}) {
      // A fresh copy each time, so that just one digit is wrong in each text tried.
      std::string t = juste;
      t[i] = c;
      EXPECT_FALSE(lisDateDecalee(t)) << t;
    }
  }
  // Fourteen digits for date and time and four for the offset; the count proves that the loop
  // skipped none of them.
  EXPECT_EQ(chiffres, 18);
  // The bounds of each field, just inside and just outside.
  for (const char* t : {"0000-01-01T00:00:00+00:00", "9999-12-31T23:59:60-14:59"})
    EXPECT_TRUE(lisDateDecalee(t)) << t;
  // Zero month and day, day 32, minute 60, second 61 and offset minute 60 are each one step past a
  // bound. The last two texts have a wrong sign character and a trailing blank.
  for (const char* t : {"2026-00-01T00:00:00+00:00", "2026-01-00T00:00:00+00:00", "2026-01-32T00:00:00+00:00",
                        "2026-01-01T00:60:00+00:00", "2026-01-01T00:00:61+00:00", "2026-01-01T00:00:00+00:60",
                        "2026-01-01T00:00:00*01:00", "2026-01-01T00:00:00+01:00 "})
    EXPECT_FALSE(lisDateDecalee(t)) << t;
  // The minus covers the minutes as well as the hours: -899, not -840 + 59.
  EXPECT_EQ(lisDateDecalee("2026-01-01T00:00:00-14:59")->decalageMinutes, -(14 * 60 + 59));
}

namespace {
SortieProgramme lance(const std::vector<std::string>& arguments) {
  return lanceSansAffichage(TONALITES_PROGRES, arguments);
}

// Read in binary, so that the line endings are compared as written.
std::string lit(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}
}  // namespace

// A learner given by a results file is named after its folder, and the journal is looked for
// beside that file; a journal given directly is named after its own file. Chloé has results but no
// journal: this brings a message, yet the status stays 0 and the export has no row for her.
TEST(CsvReponses, EveryEventOfEveryLearnerWithoutADisplay) {
  DossierTemporaire d("csv-reponses");
  const fs::path alice = d.chemin / "classe" / "Alice", chloe = d.chemin / "classe" / "Chloé";
  fs::create_directories(alice);
  fs::create_directories(chloe);
  ecritOctets(alice / "Résultats.txt", "R\xE9sultat des tests\r\n");
  ecritOctets(chloe / "Résultats.txt", "R\xE9sultat des tests\r\n");
  ecritJournal(alice / "Réponses.sqlite", {{s1, 1, 1, G::question}, {s1, 1, 1, G::fausse, 22, 1000},
                                           {s1, 1, 1, G::reecoute}, {s1, 1, 1, G::juste, 1, 3000}});
  // The comma in the name makes the export put that field in quotes.
  ecritJournal(d.chemin / "bruno, b.sqlite", {{s3, 1, 3, G::abandon, 0, 800, 2}});
  const fs::path sortie = d.chemin / "reponses.csv";
  const SortieProgramme r = lance({"--csv-reponses", sortie.string(), (alice / "Résultats.txt").string(),
                          (d.chemin / "bruno, b.sqlite").string(), (chloe / "Résultats.txt").string()});
  EXPECT_EQ(r.statut, 0) << r.erreurs;
  EXPECT_NE(r.erreurs.find("pas de journal des réponses"), std::string::npos) << "Chloé played before this version";
  const std::string ex(exercice(1).libelle), n1(niveau(1).libelle), n2(niveau(2).libelle);
  // The part shared by Alice's four rows, up to the key asked. What follows is the kind, the key
  // answered and the time, the last two left empty where the event has none.
  const std::string debut = std::string("Alice,") + s1 + ",1," + s1 + "," + ex + "," + n1 + ",1,";
  EXPECT_EQ(lit(sortie), std::string(enteteCsvReponses) +                       //
                             debut + "question,,\n" +                           //
                             debut + "fausse,22,1000\n" +                       //
                             debut + "reecoute,,\n" +                           //
                             debut + "juste,1,3000\n" +                         //
                             "\"bruno, b\"," + s3 + ",1," + s3 + "," + ex + "," + n2 + ",3,abandon,,800\n");
}

// Both cases write to the same path, so a file left by the first would also show in the second.
// Status 2 tells a refused input from the missing journal above, which is only reported.
TEST(CsvReponses, AnInputThatCannotBeReadWritesNothing) {
  DossierTemporaire d("csv-reponses");
  const fs::path sortie = d.chemin / "reponses.csv";
  const fs::path futur = d.chemin / "futur";
  fs::create_directories(futur);
  ecritOctets(futur / "Résultats.txt", "");
  ecritJournal(futur / "Réponses.sqlite", {{s1, 1, 1, G::question}});
  {
    // Reopened to raise the version number of a journal that is otherwise well formed. The block
    // ends the life of j before the program is run on the file.
    JournalOuvert j = ouvreJournalEcriture(futur / "Réponses.sqlite");
    ASSERT_TRUE(j.base.execute("PRAGMA user_version = 99"));
  }
  struct Cas { const char* nom; fs::path fichier; const char* raison; };
  for (const Cas& c : {Cas{"missing", d.chemin / "absent.txt", "Ne peut lire le fichier"},
                       Cas{"a later version", futur / "Résultats.txt", "version plus récente"}}) {
    SCOPED_TRACE(c.nom);
    const SortieProgramme r = lance({"--csv-reponses", sortie.string(), c.fichier.string()});
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreurs.find(c.raison), std::string::npos) << r.erreurs;
    EXPECT_FALSE(fs::exists(sortie));
  }
}
