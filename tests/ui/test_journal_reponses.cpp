// The answers journal as the trainer writes it: each event of the question
// cycle, in order, with its keys and times, read back with SQLite from the
// temporary home folder.
#include <sqlite3.h>

#include "BancFenetre.h"
#include "CarnetReponses.h"
#include "EcrivainJournal.h"

namespace {
struct Ligne {
  std::string serie;
  int question = 0, exercice = 0, niveau = 0, demande = 0;
  std::string evenement;
  int repondu = 0;         // 0 for NULL
  long long temps = -1;    // -1 for NULL
  std::string date;
};

std::vector<Ligne> lignes(const std::filesystem::path& chemin) {
  std::vector<Ligne> l;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(chemin.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << chemin;
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT serie, question, exercice, niveau, ton_demande, evenement,"
                               " coalesce(ton_repondu, 0), coalesce(temps_ms, -1), date FROM reponse ORDER BY id",
                               -1, &st, nullptr),
            SQLITE_OK);
  while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
    const auto t = [st](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    l.push_back({t(0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
                 sqlite3_column_int(st, 4), t(5), sqlite3_column_int(st, 6), sqlite3_column_int64(st, 7), t(8)});
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return l;
}
}  // namespace

class JournalReponses : public BancFenetre {
 protected:
  std::filesystem::path chemin() const { return dossier / "Solfegarium" / "Réponses.sqlite"; }
  std::vector<Ligne> ecrites() {
    if (auto* ec = f().carnet->ecrivain()) ec->attendVide();
    return lignes(chemin());
  }
};

TEST_F(JournalReponses, NothingBeforeTheFirstQuestion) {
  laisseTourner();
  EXPECT_EQ(f().carnet->ecrivain(), nullptr) << "no writer thread at start";
  EXPECT_FALSE(std::filesystem::exists(chemin()));
}

TEST_F(JournalReponses, AQuestionTwoWrongAnswersAReplayAndTheRightAnswer) {
  virt.decalageLocal(std::chrono::hours(1));  // local time one hour ahead of UTC
  pose();
  const int ton = e().ton;
  const int faux1 = ton % 24 + 1, faux2 = (ton + 5) % 24 + 1;
  // The time each click comes, from the moment the question began to wait.
  std::vector<long long> attendus{-1};
  const auto clicA = [&](QWidget* bouton, int ms) {
    virt.avanceMs(ms);
    attendus.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::milliseconds(virt.maintenantMs()) - e().debutMonotone)
                           .count());
    clique(bouton);
  };
  clicA(f().boutonReponse(faux1), 1200);
  clicA(f().boutonReponse(faux2), 800);
  clicA(f().BitBtn4, 500);
  clicA(f().boutonReponse(ton), 1000);
  const auto l = ecrites();
  ASSERT_EQ(l.size(), 5u);
  const std::vector<std::string> genres{"question", "fausse", "fausse", "reecoute", "juste"};
  const std::vector<int> repondus{0, faux1, faux2, 0, ton};
  for (std::size_t i = 0; i < l.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l[i].evenement, genres[i]);
    EXPECT_EQ(l[i].repondu, repondus[i]);
    EXPECT_EQ(l[i].demande, ton);
    EXPECT_EQ(l[i].question, 1);
    EXPECT_EQ(l[i].exercice, 1);
    EXPECT_EQ(l[i].niveau, 1);
    EXPECT_EQ(l[i].serie, l[0].date) << "the series starts with its first question";
    EXPECT_EQ(l[i].date.substr(0, 11), "2026-03-14T");
    EXPECT_EQ(l[i].date.substr(19), "+01:00");
    // Times on the monotonic clock (a reading of the time of day moves the virtual clock by 1 ms).
    if (i == 0) {
      EXPECT_EQ(l[i].temps, -1) << "the question itself has no time";
    } else {
      EXPECT_GE(l[i].temps, attendus[i]);
      EXPECT_LE(l[i].temps, attendus[i] + 5);
    }
  }
  EXPECT_GE(l[1].temps, 1200);

  // A replay after the answer belongs to the same question, without a time.
  clique(f().BitBtn4);
  const auto apres = ecrites();
  ASSERT_EQ(apres.size(), 6u);
  EXPECT_EQ(apres[5].evenement, "reecoute");
  EXPECT_EQ(apres[5].temps, -1);
  EXPECT_EQ(apres[5].question, 1);

  // The results file is not written by any of this.
  EXPECT_FALSE(std::filesystem::exists(fichierResultats()));
}

TEST_F(JournalReponses, AGiveUpAndTheNextQuestion) {
  pose();
  const int premier = e().ton;
  virt.avanceMs(3000);
  clique(f().BitBtn3);
  pose();
  const int second = e().ton;
  repondJuste();
  const auto l = ecrites();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[1].evenement, "abandon");
  EXPECT_EQ(l[1].demande, premier);
  EXPECT_EQ(l[1].repondu, 0);
  EXPECT_GE(l[1].temps, 3000);
  EXPECT_EQ(l[2].evenement, "question");
  EXPECT_EQ(l[2].question, 2);
  EXPECT_EQ(l[2].demande, second);
  EXPECT_EQ(l[3].evenement, "juste");
  EXPECT_EQ(l[3].question, 2);
  EXPECT_EQ(l[2].serie, l[0].serie);
}

TEST_F(JournalReponses, AResetInTheMiddleOfAQuestionLeavesItUnanswered) {
  pose();
  virt.avanceMs(2000);
  f().Barmezro1->trigger();
  virt.avanceMs(2000);
  pose();
  repondJuste();
  const auto l = ecrites();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].evenement, "question");
  EXPECT_EQ(l[1].evenement, "question") << "the first question gets no other row";
  EXPECT_EQ(l[1].question, 1) << "a new series";
  EXPECT_NE(l[1].serie, l[0].serie);
  EXPECT_EQ(l[2].evenement, "juste");
  EXPECT_EQ(l[2].serie, l[1].serie);
}
