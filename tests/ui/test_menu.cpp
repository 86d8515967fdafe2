// The settings menu and the exit button: where the menu opens, which items
// can be chosen and how, what each handler does (the series' line first),
// and what happens when the results file cannot be written.
#include <QAction>
#include <QTimer>
#include <unistd.h>

#include "BancFenetre.h"

namespace {
// toStdString gives UTF-8, the form in which the accented literals below are compared.
std::string texte(const Etiquette* l) { return l->text().toStdString(); }
bool contient(const std::string& s, const std::string& morceau) { return s.find(morceau) != std::string::npos; }
}  // namespace

// Drives the popup with simulated input. Call ouvre before choisit or choisitAuClavier: both send
// their events to the menu itself, which has to be on screen to take them.
class Menu : public BancFenetre {
 protected:
  QMenu& menu() { return *f().PopupMenu1; }
  void ouvre() {
    clique(f().Button25);
    // A failed assertion here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(menu().isVisible());
  }
  // actionGeometry is in the menu's own coordinates, which is what a click sent to the menu needs.
  QPoint centre(QAction* a) { return menu().actionGeometry(a).center(); }
  void choisit(QAction* a, Qt::MouseButton bouton) {
    QTest::mouseClick(&menu(), bouton, {}, centre(a));
    laisseTourner();
  }
  // Down until `a` is the active item, then Return.
  void choisitAuClavier(QAction* a) {
    // The bound ends the search when `a` never becomes active; the assertion below then reports
    // it, and Return is not sent to some other item.
    for (int i = 0; i < 24 && menu().activeAction() != a; ++i) QTest::keyClick(&menu(), Qt::Key_Down);
    ASSERT_EQ(menu().activeAction(), a);
    QTest::keyClick(&menu(), Qt::Key_Return);
    laisseTourner();
  }
  // A series with one question and one wrong answer, still waiting.
  void serieEnCours() {
    pose();
    repondFaux();
  }
};

TEST_F(Menu, Opens28PixelsLeftOfAnd68AboveTheButton) {
  ouvre();
  // Measured twice, against the button and against the window. Together they also fix the button's
  // corner at (496, 332) in the window: 468 + 28 and 264 + 68.
  EXPECT_EQ(menu().pos(), f().Button25->mapToGlobal(QPoint(0, 0)) - QPoint(28, 68));
  EXPECT_EQ(menu().pos(), f().mapToGlobal(QPoint(468, 264)));
  QTest::keyClick(&menu(), Qt::Key_Escape);
}

TEST_F(Menu, TheRightButtonDoesNotOpenTheMenu) {
  for (QWidget* w : {static_cast<QWidget*>(&f()), static_cast<QWidget*>(f().Button25)}) {
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(2, 2));
    laisseTourner();
    EXPECT_FALSE(menu().isVisible());
  }
}

// The three items are each chosen in two of the three ways, and each way is used twice. One window
// serves all six passes, so the results file grows by a line each time.
TEST_F(Menu, EachEnabledItemEndsTheSeriesAndStartsANewOne) {
  enum Voie { gauche, droite, clavier };
  const struct {
    // A pointer to member, so that the table names the item without needing a window; it is
    // resolved against the current one in the loop.
    QAction* TForm1::*item;
    Voie voie;
  } cas[] = {
      {&TForm1::Ascendants1, gauche},        {&TForm1::Moyen8intervalles1, droite},
      {&TForm1::Barmezro1, clavier},         {&TForm1::Ascendants1, clavier},
      {&TForm1::Moyen8intervalles1, gauche}, {&TForm1::Barmezro1, droite},
  };
  std::size_t lignes = 0;
  for (const auto& c : cas) {
    QAction* const a = f().*c.item;
    SCOPED_TRACE(a->text().toStdString() + " by " + std::to_string(c.voie));
    serieEnCours();
    ouvre();
    if (c.voie == clavier) {
      choisitAuClavier(a);
    } else {
      choisit(a, c.voie == gauche ? Qt::LeftButton : Qt::RightButton);
    }
    const auto l = lignesResultats();
    // The count is raised inside the assertion: the first pass expects 1 + 1 = 2 lines, the sixth
    // 6 + 1 = 7.
    ASSERT_EQ(l.size(), ++lignes + 1) << "the header, then one line per ended series";
    EXPECT_EQ(l.front(), "Résultat des tests");
    // The same text fits every pass, because these three items all lead back to exercise 1 and
    // level 1.
    EXPECT_TRUE(contient(l.back(), " Reconnaissance auditive de tonalités , Accords arpégés, jusqu'à 3 altérations, "
                                   "Questions: 1, Justes: 0, Fausses: 1, Abandons: 0, Rapidité: 0 sec., Note: 0"))
        << l.back();
    // From here on, the new series: counters at zero, no question waiting, and the buttons back as
    // they were before a question.
    EXPECT_EQ(e().questions, 0);
    EXPECT_EQ(texte(f().Label3), "Questions: 0");
    EXPECT_FALSE(e().enattente);
    EXPECT_TRUE(f().BitBtn1->isVisible());
    EXPECT_FALSE(f().BitBtn3->isVisible());
    EXPECT_EQ(texte(f().Label1), "Accords arpégés");
    EXPECT_EQ(texte(f().Label2), "jusqu'à 3 altérations");
  }
}

TEST_F(Menu, WithoutAQuestionNothingIsWrittenButTheSeriesRestarts) {
  // Moved off its starting value, so that finding 1 afterwards proves the restart happened
  // although no line was written.
  e().rang = 7;
  ouvre();
  choisit(f().Barmezro1, Qt::LeftButton);
  // The whole folder is checked, not just the results file, so the answers journal kept in it must
  // be absent too.
  EXPECT_FALSE(std::filesystem::exists(dossier / "Solfegarium"));
  EXPECT_EQ(e().rang, 1) << "a new key order";
}

// Calls the handlers directly instead of going through the menu, so a disabled item does not keep
// its handler from being tested.
TEST_F(Menu, EachHandlerWithItsTexts) {
  using Gestionnaire = void (TForm1::*)(QObject*);
  const struct {
    Gestionnaire gestionnaire;
    int exercice, niveau;
    // The window and the file word the same choice differently: level 2 shows "Toutes armures" but
    // is written as "toutes tonalités", and exercise 3 gains an "avec" in the file.
    const char *label1, *label2, *exerciceFichier, *niveauFichier;
  } cas[] = {
      {&TForm1::Ascendants1Click, 1, 1, "Accords arpégés", "jusqu'à 3 altérations", ", Accords arpégés",
       ", jusqu'à 3 altérations"},
      {&TForm1::Descendants1Click, 2, 1, "Accords plaqués", "jusqu'à 3 altérations", ", Accords plaqués",
       ", jusqu'à 3 altérations"},
      {&TForm1::Ascendantsetdescendants1Click, 3, 1, "Renversements arpégés", "jusqu'à 3 altérations",
       ", avec renversements arpégés", ", jusqu'à 3 altérations"},
      {&TForm1::Simultans1Click, 4, 1, "Renversements plaqués", "jusqu'à 3 altérations",
       ", avec renversements plaqués", ", jusqu'à 3 altérations"},
      {&TForm1::N2Click, 5, 1, "Fin de phrases", "jusqu'à 3 altérations", ", fin de phrases",
       ", jusqu'à 3 altérations"},
      {&TForm1::N1Click, 6, 1, "Avalanches", "jusqu'à 3 altérations", ", Avalanches", ", jusqu'à 3 altérations"},
      {&TForm1::Difficile12intervalles1Click, 1, 2, "Accords arpégés", "Toutes armures", ", Accords arpégés",
       ", toutes tonalités"},
      {&TForm1::Moyen8intervalles1Click, 1, 1, "Accords arpégés", "jusqu'à 3 altérations", ", Accords arpégés",
       ", jusqu'à 3 altérations"},
      {&TForm1::Barmezro1Click, 1, 1, "Accords arpégés", "jusqu'à 3 altérations", ", Accords arpégés",
       ", jusqu'à 3 altérations"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.label1 + std::string(" / ") + c.label2);
    // A new window for each case, so that the series ended first is again exercise 1 at level 1,
    // whatever the previous case selected.
    fenetre = std::make_unique<TForm1>();
    fenetre->show();
    // Drops the previous case's lines, so the counts below start from nothing: 2 with the header
    // and the first series, 3 after the second.
    std::filesystem::remove_all(dossier / "Solfegarium");
    serieEnCours();
    (f().*c.gestionnaire)(nullptr);
    EXPECT_EQ(e().exercice, c.exercice);
    EXPECT_EQ(e().niveau, c.niveau);
    EXPECT_EQ(texte(f().Label1), c.label1);
    EXPECT_EQ(texte(f().Label2), c.label2);
    EXPECT_EQ(e().questions, 0);
    EXPECT_EQ(texte(f().Label3), "Questions: 0");
    EXPECT_EQ(texte(f().Label8), "Note  :");
    EXPECT_FALSE(f().BitBtn3->isVisible());
    EXPECT_FALSE(f().BitBtn4->isVisible());
    // The series that ended is written with its own exercise and level; the
    // new one is, when it ends in turn.
    auto l = lignesResultats();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_TRUE(contient(l[1], "tonalités , Accords arpégés, jusqu'à 3 altérations, Questions: 1,")) << l[1];
    pose();
    // Ends the second series. It has a question but no answer, which is enough for a line to be
    // written.
    f().Barmezro1Click();
    l = lignesResultats();
    ASSERT_EQ(l.size(), 3u);
    // For the level 2 case this looks for "tonalités , Accords arpégés, toutes tonalités,
    // Questions: 1,".
    EXPECT_TRUE(contient(l[2], std::string("tonalités ") + c.exerciceFichier + c.niveauFichier + ", Questions: 1,"))
        << l[2];
  }
}

TEST_F(Menu, DisabledItemsCannotBeChosen) {
  serieEnCours();
  // A copy of the state, to compare with once every attempt has been made.
  const EtatSerie avant = e();
  for (QAction* a : {f().Descendants1, f().Ascendantsetdescendants1, f().Simultans1, f().N2, f().N1,
                     f().Difficile12intervalles1, f().Choixdutimbre1}) {
    SCOPED_TRACE(a->text().toStdString());
    ouvre();
    choisit(a, Qt::LeftButton);
    // Tries the action from code as well, since a disabled action must ignore that just as it
    // ignores the click.
    a->trigger();
    // A click on a disabled item can leave the menu open, and the next pass has to open it afresh.
    if (menu().isVisible()) QTest::keyClick(&menu(), Qt::Key_Escape);
  }
  ouvre();
  // Every press must land on an item that can be chosen, so the keyboard cannot reach a disabled
  // one either. The null check is an ASSERT because the next line dereferences the active action.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(&menu(), Qt::Key_Down);
    ASSERT_NE(menu().activeAction(), nullptr);
    EXPECT_TRUE(menu().activeAction()->isEnabled()) << menu().activeAction()->text().toStdString();
  }
  QTest::keyClick(&menu(), Qt::Key_Escape);
  EXPECT_FALSE(std::filesystem::exists(fichierResultats()));
  EXPECT_EQ(e().questions, avant.questions);
  EXPECT_EQ(e().exercice, avant.exercice);
  EXPECT_EQ(e().niveau, avant.niveau);
  EXPECT_TRUE(e().enattente);
  // "Choix du timbre" has no action behind it, even were it enabled.
  f().Choixdutimbre1->setEnabled(true);
  f().Choixdutimbre1->trigger();
  EXPECT_EQ(e().questions, avant.questions);
  EXPECT_TRUE(e().enattente);
}

TEST_F(Menu, DashesAndClosingTheMenuChangeNothing) {
  serieEnCours();
  const EtatSerie avant = e();
  // Gathers six shown texts in one vector, so that a single comparison catches a change in any of
  // them.
  const auto labels = [this] {
    std::vector<std::string> t;
    for (const auto* l : {f().Label1, f().Label2, f().Label3, f().Label5, f().Label7, f().Label8})
      t.push_back(texte(l));
    return t;
  };
  const auto textes = labels();
  ouvre();
  choisit(f().Facile4intervalles1, Qt::LeftButton);
  EXPECT_FALSE(menu().isVisible()) << "a row of dashes is an item: choosing it closes the menu";
  ouvre();
  choisit(f().SurMesure1, Qt::RightButton);
  ouvre();
  QTest::keyClick(&menu(), Qt::Key_Escape);
  laisseTourner();
  EXPECT_FALSE(menu().isVisible());
  EXPECT_FALSE(std::filesystem::exists(fichierResultats()));
  EXPECT_EQ(labels(), textes);
  EXPECT_EQ(e().questions, avant.questions);
  EXPECT_EQ(e().fausses, avant.fausses);
  EXPECT_TRUE(e().enattente);
  EXPECT_TRUE(f().BitBtn3->isVisible());
}

TEST_F(Menu, AnUnwritableFileStopsEveryActionWithTheError) {
  // Under a plain file no folder can be made, whoever runs the test.
  const auto bouchon = dossier / "fichier";
  // The temporary stream closes at the end of this statement, so the file exists before HOME
  // points to it.
  std::ofstream(bouchon) << "x";
  const VariableEnPlace homeBouche("HOME", bouchon.string());
  using Gestionnaire = void (TForm1::*)(QObject*);
  // The nine menu handlers and the exit button's obey one rule: the line is written first, and if
  // that fails nothing else changes.
  for (Gestionnaire g : {&TForm1::Ascendants1Click, &TForm1::Descendants1Click,
                         &TForm1::Ascendantsetdescendants1Click, &TForm1::Simultans1Click, &TForm1::N2Click,
                         &TForm1::N1Click, &TForm1::Moyen8intervalles1Click, &TForm1::Difficile12intervalles1Click,
                         &TForm1::Barmezro1Click, &TForm1::BitBtn5Click}) {
    fenetre = std::make_unique<TForm1>();
    fenetre->show();
    // A text no handler sets. Ascendants1Click, for one, would set the label a new window already
    // has, and the change would go unseen.
    f().Label1->setText(std::string("avant"));
    f().Label2->setText(std::string("avant"));
    serieEnCours();
    const EtatSerie avant = e();
    // The list of errors keeps growing over the ten passes, so each one checks for exactly one
    // more than before.
    const auto erreurs = virt.erreurs.size();
    (f().*g)(nullptr);
    ASSERT_EQ(virt.erreurs.size(), erreurs + 1);
    EXPECT_TRUE(contient(virt.erreurs.back(), "Résultats.txt")) << virt.erreurs.back();
    EXPECT_EQ(e().questions, avant.questions);
    EXPECT_EQ(e().fausses, avant.fausses);
    EXPECT_EQ(e().exercice, avant.exercice);
    EXPECT_EQ(e().niveau, avant.niveau);
    // An unchanged rank shows that no new key order was started.
    EXPECT_EQ(e().rang, avant.rang);
    EXPECT_TRUE(e().enattente);
    EXPECT_TRUE(f().BitBtn3->isVisible());
    EXPECT_EQ(texte(f().Label1), "avant");
    EXPECT_EQ(texte(f().Label2), "avant");
    EXPECT_TRUE(f().isVisible()) << "the window stays open";
  }
  // With no question asked nothing is written, so the actions work.
  fenetre = std::make_unique<TForm1>();
  const auto erreurs = virt.erreurs.size();
  f().Barmezro1Click(nullptr);
  f().Difficile12intervalles1Click(nullptr);
  EXPECT_EQ(virt.erreurs.size(), erreurs);
  // Level 2 shows that the last handler ran to its end, although HOME still leads nowhere
  // writable.
  EXPECT_EQ(e().niveau, 2);
}

// Runs in a child process, so the rights given up there are not lost to the other tests. Its exit
// code tells what failed: 6 the rights could not be dropped, 2 the error box, 3 the window or the
// series, 4 the second attempt, 5 the file no longer holds its header alone.
TEST_F(Menu, AReadOnlyFileStopsTheExit) {
  // Root writes anything: the child gives up its rights first.
  EXPECT_EXIT(
      {
        std::filesystem::create_directories(dossier / "Solfegarium");
        std::ofstream(fichierResultats(), std::ios::binary) << "R\xe9sultat des tests\r\n";
        std::filesystem::permissions(fichierResultats(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(6);
        serieEnCours();
        f().BitBtn5Click();
        if (virt.erreurs.size() != 1 || !contient(virt.erreurs[0], "Résultats.txt")) std::_Exit(2);
        if (!f().isVisible() || e().questions != 1 || !e().enattente) std::_Exit(3);
        f().BitBtn5Click();  // the next action tries again
        if (virt.erreurs.size() != 2 || !f().isVisible()) std::_Exit(4);
        std::_Exit(lignesResultats().size() == 1 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

// Closing the window writes nothing by itself: the end of the program,
// once the loop has returned, writes the line (test_sorties).
TEST_F(Menu, ClosingWritesNothingBeforeTheProgramEnds) {
  serieEnCours();
  // Closes the platform's window rather than the widget, the way a request from the desktop
  // arrives.
  f().windowHandle()->close();
  laisseTourner();
  EXPECT_FALSE(f().isVisible());
  EXPECT_FALSE(std::filesystem::exists(fichierResultats()));  // the answers journal beside it is written as it goes
}

// The child's exit code tells what failed: 5 the loop was still running after five seconds, 3 the
// wrong counts in the line, 10 plus the number of lines when that is not 2. A line written twice
// would give 13.
TEST_F(Menu, TheExitWritesOneLineOnceThenEnds) {
  EXPECT_EXIT(
      {
        serieEnCours();
        QTimer::singleShot(0, [this] { clique(f().BitBtn5); });
        QTimer::singleShot(5000, [] { std::_Exit(5); });
        QApplication::exec();  // returns once the window has closed
        f().BitBtn5Click();    // a click that waited: nothing more
        const auto l = lignesResultats();
        if (l.size() != 2) std::_Exit(10 + static_cast<int>(l.size()));
        if (!contient(l[1], "Questions: 1, Justes: 0, Fausses: 1")) std::_Exit(3);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Exit code 1 means the folder was created, 5 that the loop did not end within five seconds.
TEST_F(Menu, TheExitWithoutAQuestionWritesNothing) {
  EXPECT_EXIT(
      {
        QTimer::singleShot(0, [this] { clique(f().BitBtn5); });
        QTimer::singleShot(5000, [] { std::_Exit(5); });
        QApplication::exec();
        std::_Exit(std::filesystem::exists(dossier / "Solfegarium") ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
