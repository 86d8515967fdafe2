// The question cycle in the window: ask, answer, give up, replay, what the
// labels, buttons and sound show after each step, input made while a figure
// sounds, the key order, and the avalanche's interruptions.
#include <set>

#include "BancFenetre.h"
#include "Audition.h"
#include "Serie.h"

namespace {
// The reference A, then the root-position arpeggio of the key (exercise 1).
std::vector<int> questionArpegee(int ton) {
  // A minor key differs from a major one by the third alone. With a tonic of 60, major gives 69,
  // 60, 64, 67, 72 and minor gives 69, 60, 63, 67, 72.
  const int t = toniqueDe(ton);
  return {69, t, t + (estMajeur(ton) ? 4 : 3), t + 7, t + 12};
}

std::string texte(const Etiquette* l) { return l->text().toStdString(); }
}  // namespace

// Checks shared by the cycle tests. The helpers use EXPECT, so one call reports each button or
// label that is off instead of stopping at the first; the caller's SCOPED_TRACE says at which
// step.
class Cycle : public BancFenetre {
 protected:
  // The waiting flag has no argument of its own: it is compared with `abandon`, so a step can't
  // accept a shown give-up button with no question behind it.
  void boutons(bool jouer, bool abandon, bool rejouer) {
    EXPECT_EQ(f().BitBtn1->isVisible(), jouer) << "play";
    EXPECT_EQ(f().BitBtn3->isVisible(), abandon) << "give up";
    EXPECT_EQ(f().BitBtn4->isVisible(), rejouer) << "replay";
    EXPECT_EQ(e().enattente, abandon) << "a question waits exactly while give-up shows";
  }
  // The captions are compared whole, spacing included: "Questions: " has no space before its
  // colon, the other three do.
  void compteurs(const char* q, const char* j, const char* fa, const char* a) {
    EXPECT_EQ(texte(f().Label3), std::string("Questions: ") + q);
    EXPECT_EQ(texte(f().Label4), std::string("Justes : ") + j);
    EXPECT_EQ(texte(f().Label5), std::string("Fausses : ") + fa);
    EXPECT_EQ(texte(f().Label6), std::string("Abandons : ") + a);
  }
};

// The blocks share one window and run in order, each starting from the counts the one before left.
// Adding, removing or moving a step changes the figures expected in the later ones.
TEST_F(Cycle, AWholeSeries) {
  {
    SCOPED_TRACE("ask");
    pose();
    EXPECT_EQ(notesDepuis(0), questionArpegee(e().ton));
    compteurs("1", "0", "0", "0");
    EXPECT_EQ(texte(f().Label7), "Réflexion moy.: ");
    EXPECT_EQ(texte(f().Label8), "Note  :");
    EXPECT_EQ(texte(f().Label9), "");
    boutons(false, true, true);
    EXPECT_TRUE(f().BitBtn4->isEnabled());
  }
  {
    SCOPED_TRACE("wrong answer");
    // The message count before the step marks where its own sound starts, so the notes of earlier
    // figures stay out of the comparison.
    const auto avant = midi->messages.size();
    repondFaux();
    EXPECT_EQ(notesDepuis(avant), (std::vector<int>{34, 33, 32, 31, 30}));
    compteurs("1", "0", "1", "0");
    EXPECT_EQ(texte(f().Label8), "Moyenne  : 0");
    EXPECT_EQ(texte(f().Label7), "Réflexion moy.: 0 sec.");
    // A wrong answer leaves the question open: same buttons as after the ask, and the right answer
    // can still follow.
    boutons(false, true, true);
  }
  {
    SCOPED_TRACE("right answer, 7 clock seconds after the question began to wait");
    attendSecondesDepuisDebut(7);
    const auto avant = midi->messages.size();
    repondJuste();
    EXPECT_EQ(notesDepuis(avant), (std::vector<int>{86, 87, 88, 89, 90}));
    compteurs("1", "1", "1", "0");
    // The earlier wrong answer on the same question does not pull this down from 10.
    EXPECT_EQ(texte(f().Label8), "Moyenne  : 10");
    EXPECT_EQ(texte(f().Label7), "Réflexion moy.: 7 sec.");
    boutons(true, false, true);
  }
  {
    SCOPED_TRACE("second ask");
    pose();
    compteurs("2", "1", "1", "0");
    // The new question carries the last average over under the other caption, while the time label
    // goes back to empty.
    EXPECT_EQ(texte(f().Label8), "Note  :10");
    EXPECT_EQ(texte(f().Label7), "Réflexion moy.: ");
    boutons(false, true, true);
  }
  // Read outside the blocks because both the give-up and the reset after it are compared with this
  // name.
  const std::string nom(tonalite(e().ton).nom);
  {
    SCOPED_TRACE("give up after 3 seconds");
    attendSecondesDepuisDebut(3);
    const auto avant = midi->messages.size();
    clique(f().BitBtn3);
    EXPECT_EQ(texte(f().Label9), nom);
    compteurs("2", "1", "1", "1");
    EXPECT_EQ(texte(f().Label8), "Moyenne  : 6.666");
    // Average over both questions: (7 + 3) / 2 = 5.
    EXPECT_EQ(texte(f().Label7), "Réflexion moy.: 5 sec.");
    const auto hasard = notesDepuis(avant);
    ASSERT_EQ(hasard.size(), 10u);
    // The pitches of this figure are not fixed, so only their number, ten, and their range, the
    // two octaves from 72 to 95, can be checked.
    for (int n : hasard) EXPECT_TRUE(n >= 72 && n <= 95) << n;
    boutons(true, false, true);
  }
  {
    SCOPED_TRACE("reset keeps the revealed name");
    f().Barmezro1->trigger();
    EXPECT_EQ(texte(f().Label9), nom);
    compteurs("0", "0", "0", "0");
    EXPECT_EQ(texte(f().Label8), "Note  :");
    EXPECT_EQ(texte(f().Label7), "Réflexion moy.: ");
    // Replay goes too: after a reset there is no question left to hear again.
    boutons(true, false, false);
  }
  {
    SCOPED_TRACE("ask after the reset");
    pose();
    EXPECT_EQ(texte(f().Label9), "");
    compteurs("1", "0", "0", "0");
    boutons(false, true, true);
  }
  {
    SCOPED_TRACE("replay repeats the figure and counts nothing");
    const auto avant = midi->messages.size();
    const auto debut = e().debut;
    clique(f().BitBtn4);
    EXPECT_EQ(notesDepuis(avant), questionArpegee(e().ton));
    compteurs("1", "0", "0", "0");
    // The start time must not move, or replaying would shorten the measured thinking time.
    EXPECT_EQ(e().debut, debut);
    boutons(false, true, true);
  }
  EXPECT_EQ(midi->notesTenues(), 0);
}

// The program's window shuffles its first order on a thread of its own while
// it is built and shown: the first question takes its key from that order,
// the very one a shuffle on the same clock makes, and a reset before any
// question takes it first, then shuffles anew.
TEST_F(Cycle, TheFirstOrderShuffledInTheBackgroundIsTheOneAsked) {
  // The window built by the fixture goes first, and the clock is copied before the new one is
  // built. The new window's shuffle then starts from the state the copy holds, while the shuffle
  // made here on the copy leaves `virt` where it was.
  fenetre.reset();
  SystemeVirtuel temoin = virt;  // the same clock from here on
  EtatSerie attendu;
  permute(attendu, temoin, taillePasse);
  fenetre = std::make_unique<TForm1>(nullptr, TForm1::PremierOrdre::enFond);
  fenetre->show();
  pose();
  EXPECT_EQ(e().ordre, attendu.ordre);
  // Ranks start at 1, and 0 means no key found yet, which also ends the loop once one is. If the
  // keys at ranks 1 and 2 are refused by dansArmure3 and the one at rank 3 passes, the question
  // must be on the key at rank 3.
  std::int32_t premiere = 0;
  for (std::int32_t j = 1; j <= taillePasse && premiere == 0; ++j)
    if (dansArmure3(attendu.ordre[j])) premiere = attendu.ordre[j];
  EXPECT_EQ(e().ton, premiere);
  EXPECT_EQ(e().questions, 1);

  fenetre.reset();
  SystemeVirtuel temoin2 = virt;
  EtatSerie premier, apresRemise;
  // Two shuffles in a row on the same copy: the first stands for the background one, the second
  // for the reset's. A reset that did not take the first before shuffling would start from another
  // clock state and end with another order.
  permute(premier, temoin2, taillePasse);
  permute(apresRemise, temoin2, taillePasse);
  fenetre = std::make_unique<TForm1>(nullptr, TForm1::PremierOrdre::enFond);
  fenetre->show();
  f().Barmezro1->trigger();
  EXPECT_EQ(e().ordre, apresRemise.ordre);
  EXPECT_EQ(e().rang, 1);
}

TEST_F(Cycle, VoiciLeLAShowsWhileTheASounds) {
  std::vector<std::string> pendant;
  virt.pendantSommeil = [&] { pendant.push_back(texte(f().Label9)); };
  // An old name is put there first, so that the first caption seen proves it was replaced.
  f().Label9->setText(std::string("SI Majeur"));
  pose();
  // Must stop the test here: front() and back() on an empty vector are undefined.
  ASSERT_FALSE(pendant.empty());
  EXPECT_EQ(pendant.front(), "Voici le LA");
  EXPECT_EQ(pendant.back(), "") << "cleared once the A and its pause are over";
}

TEST_F(Cycle, AClickAtRestCountsNothing) {
  const std::vector<std::pair<const char*, std::function<void()>>> moments = {
      {"before the first question", [] {}},
      {"after a right answer", [this] { pose(); repondJuste(); }},
      {"after a give-up", [this] { pose(); clique(f().BitBtn3); }},
      {"after a reset", [this] { pose(); f().Barmezro1Click(); }},
  };
  // The moments run one after the other in the same window, so each starts from what the one
  // before left.
  for (const auto& [moment, amene] : moments) {
    SCOPED_TRACE(moment);
    amene();
    // Cleared so that the last check of the loop means something: the flag can only be true again
    // if a click got through to its handler, which then counted nothing.
    e().repondu = false;
    const EtatSerie avant = e();
    const auto messages = midi->messages.size();
    // Before the first question the key is 0, which has no button, so button 1 stands in.
    // Otherwise this is the button of the last key asked, the one most likely to be counted by
    // mistake.
    clique(f().boutonReponse(e().ton == 0 ? 1 : e().ton));
    clique(f().Button13);
    laisseTourner();
    EXPECT_EQ(e().questions, avant.questions);
    EXPECT_EQ(e().justes, avant.justes);
    EXPECT_EQ(e().fausses, avant.fausses);
    EXPECT_EQ(e().abandons, avant.abandons);
    EXPECT_EQ(midi->messages.size(), messages) << "nothing sounds";
    EXPECT_TRUE(e().repondu);
  }
}

TEST_F(Cycle, ClicksMadeDuringTheQuestionAreJudgedAfterwards) {
  // Clicked while the A sounds: wrong, then right.
  bool fait = false;
  // The hook is called at each sleep of the figure; `fait` keeps the clicks to the first one.
  virt.pendantSommeil = [&] {
    if (fait) return;
    fait = true;
    repondFaux();
    repondJuste();
  };
  pose();
  virt.pendantSommeil = nullptr;
  EXPECT_TRUE(fait);
  EXPECT_EQ(e().fausses, 0) << "nothing is judged while the figure sounds";
  EXPECT_EQ(e().justes, 0);
  EXPECT_TRUE(e().enattente);
  laisseTourner();
  // The order matters: had the right answer been handled first, it would have ended the question
  // and the wrong one would have counted nothing.
  EXPECT_EQ(e().fausses, 1);
  EXPECT_EQ(e().justes, 1);
  EXPECT_FALSE(e().enattente);
  EXPECT_TRUE(f().BitBtn1->isVisible());
}

TEST_F(Cycle, AClickOnAButtonHiddenMeanwhileDoesNothing) {
  pose();
  // While the failure figure sounds: the right answer, then give-up. The
  // right answer hides give-up, so that click lands on nothing.
  bool fait = false;
  virt.pendantSommeil = [&] {
    if (fait) return;
    fait = true;
    repondJuste();
    clique(f().BitBtn3);
  };
  repondFaux();
  virt.pendantSommeil = nullptr;
  laisseTourner();
  EXPECT_EQ(e().justes, 1);
  EXPECT_EQ(e().abandons, 0);
  // A give-up handled after the right answer would have added its time to the total as well.
  EXPECT_EQ(e().reflexion, e().fin - e().debut) << "the question's time counted once";
}

TEST_F(Cycle, ACloseRequestWaitsForTheHandlerToEnd) {
  bool fait = false;
  virt.pendantSommeil = [&] {
    if (fait) return;
    fait = true;
    // Closes through the QWindow, the way a request from the window system arrives, rather than by
    // calling the widget's own close().
    f().windowHandle()->close();
  };
  pose();
  virt.pendantSommeil = nullptr;
  EXPECT_TRUE(f().isVisible());
  EXPECT_TRUE(e().enattente) << "the ask ran to its end";
  laisseTourner();
  EXPECT_FALSE(f().isVisible());
  EXPECT_FALSE(std::filesystem::exists(fichierResultats())) << "closing this way writes no line";
}

TEST_F(Cycle, HidingTheActiveButtonGivesNoAnswerTheFocus) {
  // The key goes to the window, not to a chosen button, so it reaches whatever has the focus. Qt
  // moves the focus on when the focused widget is hidden; if it landed on an answer button, Space
  // would answer.
  const auto espace = [this] {
    const auto messages = midi->messages.size();
    const EtatSerie avant = e();
    QTest::keyClick(f().windowHandle(), Qt::Key_Space);
    laisseTourner();
    EXPECT_EQ(midi->messages.size(), messages) << "Space sounds nothing";
    EXPECT_EQ(e().fausses, avant.fausses);
    EXPECT_EQ(e().justes, avant.justes);
  };
  f().BitBtn1->setFocus();
  pose();
  for (int n = 1; n <= 24; ++n) EXPECT_FALSE(f().boutonReponse(n)->hasFocus()) << n;
  espace();
  f().BitBtn3->setFocus();
  clique(f().BitBtn3);
  EXPECT_FALSE(f().BitBtn4->hasFocus());
  for (int n = 1; n <= 24; ++n) EXPECT_FALSE(f().boutonReponse(n)->hasFocus()) << n;
  espace();
}

TEST_F(Cycle, KeyOrderAtBothLevels) {
  // Each question is given up so that the next can be asked; the keys come back in the order they
  // were asked.
  const auto tonsPoses = [this](int combien) {
    std::vector<int> tons;
    for (int i = 0; i < combien; ++i) {
      pose();
      tons.push_back(e().ton);
      clique(f().BitBtn3);
    }
    return tons;
  };
  {
    SCOPED_TRACE("level 2");
    f().Difficile12intervalles1Click();
    const auto tons = tonsPoses(24);
    EXPECT_EQ(std::set<int>(tons.begin(), tons.end()).size(), 24u);
  }
  {
    SCOPED_TRACE("level 1");
    f().Moyen8intervalles1Click();
    const auto tons = tonsPoses(60);
    const std::set<int> premiers(tons.begin(), tons.begin() + 15);
    EXPECT_EQ(premiers.size(), 15u);
    // Sixty questions outnumber the 24 keys, so keys must come back: only the first 15 are checked
    // for repeats, but all 60 for belonging to the level.
    for (int t : tons) EXPECT_TRUE(dansArmure3(t)) << t;
  }
}

// The avalanche exercise lets messages run before each chord.
class Avalanche : public Cycle {
 protected:
  // The base SetUp comes first, since the exercise is chosen on the window it makes.
  void SetUp() override {
    Cycle::SetUp();
    f().N1Click();
  }
  // Runs `action` once, in the pause before chord number `pause` (from 1) of
  // the next playing.
  void pendantLaPause(int pause, std::function<void()> action) {
    pauses_ = 0;
    // The action and the number are captured by copy because the hook runs after this method has
    // returned. The test is for equality, so the action runs once even if it starts another
    // playing: with `pause` at 2, the pauses of the nested playing count on from 3.
    virt.pendantPause = [this, pause, action] {
      if (++pauses_ == pause) action();
    };
  }
  // Note Ons of the figure played from message `depuis` on, the A left out.
  std::vector<int> apresLeLa(std::size_t depuis) {
    // EXPECT and a guard instead of ASSERT, which can't be used in a function that returns a
    // value. An empty figure is reported and returned as it is.
    auto notes = notesDepuis(depuis);
    EXPECT_FALSE(notes.empty());
    if (!notes.empty()) {
      EXPECT_EQ(notes.front(), 69);
      notes.erase(notes.begin());
    }
    return notes;
  }
  int pauses_ = 0;
};

TEST_F(Avalanche, AnAnswerDuringTheFirstHearingStopsItUnjudged) {
  pendantLaPause(3, [this] { repondJuste(); });
  pose();
  // The third pause comes after two chords of two notes each, hence 4.
  EXPECT_EQ(apresLeLa(0).size(), 4u) << "two chords, then it stops";
  EXPECT_EQ(e().justes + e().fausses, 0);
  // As with a click at rest, the answer sets this flag without being counted.
  EXPECT_TRUE(e().repondu);
  EXPECT_TRUE(f().BitBtn3->isVisible()) << "the question then waits as usual";
  EXPECT_TRUE(e().enattente);
  EXPECT_EQ(midi->notesTenues(), 0);
}

TEST_F(Avalanche, DuringAReplayAnAnswerIsJudgedAndStopsIt) {
  pose();
  const auto avant = midi->messages.size();
  // Set after the first hearing has run to its end, so the pause counted is the replay's. It is
  // the second one, so a single chord, two notes, has sounded before the answer.
  pendantLaPause(2, [this] { repondJuste(); });
  clique(f().BitBtn4);
  const auto notes = apresLeLa(avant);
  ASSERT_EQ(notes.size(), 2u + 5u) << "one chord, the success figure, nothing more";
  EXPECT_EQ(std::vector<int>(notes.begin() + 2, notes.end()), (std::vector<int>{86, 87, 88, 89, 90}));
  EXPECT_EQ(e().justes, 1);
  EXPECT_EQ(midi->notesTenues(), 0);
}

TEST_F(Avalanche, BetweenTwoChordsAScreenReadersPressRunsAsAClickDoes) {
  pose();
  const auto avant = midi->messages.size();
  // The press has to run inside the pause. Held until the end of the playing, it would leave many
  // more chords before the success figure.
  pendantLaPause(2, [this] { presseAccessible(f().boutonReponse(e().ton)); });
  clique(f().BitBtn4);
  const auto notes = apresLeLa(avant);
  ASSERT_EQ(notes.size(), 2u + 5u) << "one chord, the success figure, nothing more";
  EXPECT_EQ(std::vector<int>(notes.begin() + 2, notes.end()), (std::vector<int>{86, 87, 88, 89, 90}));
  EXPECT_EQ(e().justes, 1);
}

TEST_F(Avalanche, TheReplaySoundsEvenAfterAnAnswer) {
  pose();
  repondFaux();
  // The flag that stops a playing is already up when the replay is clicked; the replay must not
  // take it for a new answer.
  ASSERT_TRUE(e().repondu);
  const auto avant = midi->messages.size();
  clique(f().BitBtn4);
  // Ten runs of at least one chord of two notes: 10 x 2 = 20.
  EXPECT_GE(apresLeLa(avant).size(), 20u) << "ten runs of at least one chord";
}

TEST_F(Avalanche, AGiveUpDoesNotStopIt) {
  pose();
  const auto avant = midi->messages.size();
  pendantLaPause(2, [this] { clique(f().BitBtn3); });
  clique(f().BitBtn4);
  const auto notes = apresLeLa(avant);
  EXPECT_EQ(e().abandons, 1);
  // At least 14 notes: the first chord's 2, the give-up figure's 10, and 2 for one more chord.
  EXPECT_GE(notes.size(), 2u + 10u + 2u) << "chords go on after the give-up figure";
  EXPECT_EQ(midi->notesTenues(), 0);
}

TEST_F(Avalanche, AResetDuringTheFirstHearingLeavesASoundState) {
  // The reset runs inside the ask, which then resumes. What is left of the ask must not show
  // give-up or mark a question as waiting again.
  pendantLaPause(2, [this] { f().Barmezro1->trigger(); });
  pose();
  EXPECT_EQ(e().questions, 0);
  EXPECT_FALSE(e().enattente);
  EXPECT_TRUE(f().BitBtn1->isVisible());
  EXPECT_FALSE(f().BitBtn3->isVisible());
  EXPECT_FALSE(f().BitBtn4->isVisible());
  clique(f().boutonReponse(e().ton));
  laisseTourner();
  EXPECT_EQ(e().justes, 0);
  // With no question counted, an average divided by zero would show up as "inf" or "nan" in these
  // labels.
  for (const auto* l : {f().Label7, f().Label8}) {
    EXPECT_EQ(texte(l).find("inf"), std::string::npos) << texte(l);
    EXPECT_EQ(texte(l).find("nan"), std::string::npos) << texte(l);
  }
  EXPECT_EQ(midi->notesTenues(), 0);
}

TEST_F(Avalanche, ANewQuestionDuringTheFirstHearingReplacesIt) {
  // The second ask runs nested inside the first one's pause; when it returns, the first must end
  // without undoing its state.
  pendantLaPause(2, [this] { pose(); });
  pose();
  EXPECT_EQ(e().questions, 2);
  EXPECT_TRUE(e().enattente);
  EXPECT_FALSE(f().BitBtn1->isVisible());
  attendSecondesDepuisDebut(4);
  repondJuste();
  EXPECT_EQ(e().justes, 1);
  // Four seconds over two questions: the replaced one counts in the divisor but adds no time, (0 +
  // 4) / 2 = 2.
  EXPECT_EQ(texte(f().Label7), "Réflexion moy.: 2 sec.");
  EXPECT_EQ(midi->notesTenues(), 0);
}

TEST_F(Avalanche, ExitDuringTheAvalancheWritesALineAndEnds) {
  // The statement runs in a child process, whose failed checks would not reach this one, so the
  // exit code tells what went wrong: 10 plus the number of lines if the results are not the header
  // and one line, 2 if the window still shows, 3 if more than one chord sounded, 4 if a note is
  // still held.
  EXPECT_EXIT(
      {
        pendantLaPause(2, [this] { clique(f().BitBtn5); });
        pose();
        // A second exit click that waited in the queue.
        f().BitBtn5Click();
        const auto lignes = lignesResultats();
        const auto accords = apresLeLa(0).size();
        if (lignes.size() != 2) std::_Exit(10 + static_cast<int>(lignes.size()));
        if (f().isVisible()) std::_Exit(2);
        if (accords > 2) std::_Exit(3);
        if (midi->notesTenues() != 0) std::_Exit(4);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Avalanche, ClosingTheWindowDuringTheAvalancheStopsItWithoutALine) {
  // Again a child process reporting by exit code: 2 for a window still shown, 3 for more than one
  // chord, 4 for a results file, 5 for a note still held.
  EXPECT_EXIT(
      {
        pendantLaPause(2, [this] { f().windowHandle()->close(); });
        pose();
        if (f().isVisible()) std::_Exit(2);
        if (apresLeLa(0).size() > 2) std::_Exit(3);
        if (std::filesystem::exists(fichierResultats())) std::_Exit(4);  // the journal has its question, not the results file
        std::_Exit(midi->notesTenues() == 0 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}
