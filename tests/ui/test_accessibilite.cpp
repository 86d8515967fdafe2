// The window as a screen reader and a keyboard user meet it: the tree of
// accessible objects, the names it gives, the events it sends when a text
// changes, Enter on a focused button, and the focus mark of the picture
// buttons.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QKeyEvent>
#include <map>
#include <set>

#include "BancFenetre.h"

namespace {

struct Noeud {
  QObject* objet;
  QAccessible::Role role;
  QString nom;
};

// Every object of the tree under `racine` that is not marked invisible.
void parcourt(QAccessibleInterface* racine, std::vector<Noeud>& vus) {
  for (int i = 0; i < racine->childCount(); ++i) {
    QAccessibleInterface* enfant = racine->child(i);
    if (enfant == nullptr || enfant->state().invisible) continue;
    vus.push_back({enfant->object(), enfant->role(), enfant->text(QAccessible::Name)});
    parcourt(enfant, vus);
  }
}

}  // namespace

class Accessibilite : public BancFenetre {
 protected:
  std::vector<Noeud> arbre() {
    std::vector<Noeud> vus;
    QAccessibleInterface* fenetreA = QAccessible::queryAccessibleInterface(fenetre.get());
    EXPECT_NE(fenetreA, nullptr);
    if (fenetreA != nullptr) parcourt(fenetreA, vus);
    return vus;
  }
  QString nomDe(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }
};

TEST_F(Accessibilite, EveryVisibleControlHasARoleAndAName) {
  EXPECT_EQ(nomDe(fenetre.get()), QString::fromUtf8("Reconnaissance auditive de tonalités"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(fenetre.get())->role(), QAccessible::Window);
  int boutons = 0, textes = 0;
  for (const Noeud& n : arbre()) {
    const std::string qui = n.objet->objectName().toStdString() + " \"" + n.nom.toStdString() + "\"";
    SCOPED_TRACE(qui);
    if (dynamic_cast<Cadre*>(n.objet) != nullptr) continue;  // frames only draw lines
    if (n.objet == f().Label9 && f().Label9->text().isEmpty()) continue;
    EXPECT_NE(n.role, QAccessible::NoRole);
    EXPECT_NE(n.role, QAccessible::Client) << "an unnamed filler to a screen reader";
    EXPECT_FALSE(n.nom.trimmed().isEmpty());
    if (auto* e = dynamic_cast<Etiquette*>(n.objet)) {
      EXPECT_EQ(n.role, QAccessible::StaticText);
      EXPECT_EQ(n.nom, e->text());
      ++textes;
    }
    if (n.role == QAccessible::Button) ++boutons;
  }
  // Labels 1 to 8 and 10 to 12; the play, exit, 24 answer and settings buttons.
  EXPECT_EQ(textes, 11);
  EXPECT_EQ(boutons, 27);
}

TEST_F(Accessibilite, ButtonsAreNamedByWhatTheyDo) {
  const std::map<QObject*, const char*> attendus{
      {f().BitBtn1, "Nouvelle question"}, {f().BitBtn3, "Abandonner"}, {f().BitBtn4, "Réécouter"},
      {f().BitBtn5, "Quitter"},           {f().Button25, "Paramètres"}, {f().boutonReponse(2), "Do dièse ou ré bémol majeur"},
      {f().boutonReponse(22), "La mineur"}, {f().boutonReponse(3), "Ré majeur"}, {f().boutonReponse(15), "Ré mineur"}};
  for (const auto& [objet, nom] : attendus) EXPECT_EQ(nomDe(objet), QString::fromUtf8(nom)) << nom;

  std::set<QString> noms;
  for (int cle = 1; cle <= 24; ++cle) {
    const QString nom = nomDe(f().boutonReponse(cle));
    EXPECT_EQ(nom.toStdString(), std::string(tonalite(cle).parle));
    noms.insert(nom);
  }
  EXPECT_EQ(noms.size(), 24u) << "two answer buttons sound alike";
  // The captions stay as drawn: the name is for the ear only.
  EXPECT_EQ(f().boutonReponse(15)->text(), "RE");
}

// Whether the change reaches a screen reader as an event is seen over AT-SPI
// (tests/e2e): Qt passes accessibility events on only when a platform bridge
// is active, which the offscreen platform never is.
TEST_F(Accessibilite, GivingUpRenamesTheMessageLineWithoutMovingTheFocus) {
  pose();
  QPushButton* focalise = f().boutonReponse(1);
  focalise->setFocus();
  // Pressed as a screen reader's action presses it: a click that leaves
  // the focus where it is (Qt's own action animates it on a 100 ms timer).
  ASSERT_TRUE(QAccessible::queryAccessibleInterface(f().BitBtn3)->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::pressAction()));
  f().BitBtn3->click();
  laisseTourner();
  EXPECT_EQ(e().abandons, 1);
  EXPECT_EQ(nomDe(f().Label9), QString::fromUtf8(tonalite(e().ton).nom.data()));
  EXPECT_EQ(nomDe(f().Label6), "Abandons : 1");
  EXPECT_EQ(QApplication::focusWidget(), focalise);
  EXPECT_TRUE(focalise->hasFocus());
  pose();
  EXPECT_EQ(nomDe(f().Label9), "");
}

TEST_F(Accessibilite, EnterAndReturnPressTheFocusedButtonAsSpaceDoes) {
  struct Cas {
    const char* nom;
    Qt::Key touche;
    Qt::KeyboardModifiers modifs;
  };
  const Cas cas[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                     {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                     {"Space", Qt::Key_Space, Qt::NoModifier}};
  int questions = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    f().BitBtn1->setFocus();
    QTest::keyClick(f().BitBtn1, c.touche, c.modifs);
    laisseTourner();
    EXPECT_EQ(e().questions, ++questions) << "the play button asks";
    ASSERT_TRUE(e().enattente);
    QPushButton* juste = f().boutonReponse(e().ton);
    juste->setFocus();
    const int justes = e().justes;
    QTest::keyClick(juste, c.touche, c.modifs);
    laisseTourner();
    EXPECT_EQ(e().justes, justes + 1) << "the focused answer button answers";
    EXPECT_FALSE(e().enattente);
  }
  // A key held down answers once, on release, as Space does.
  pose();
  QPushButton* faux = f().boutonReponse(e().ton % 24 + 1);
  faux->setFocus();
  QTest::keyPress(faux, Qt::Key_Return);
  QKeyEvent repetition(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
  QApplication::sendEvent(faux, &repetition);
  EXPECT_EQ(e().fausses, 0);
  QTest::keyRelease(faux, Qt::Key_Return);
  laisseTourner();
  EXPECT_EQ(e().fausses, 1);
}

TEST_F(Accessibilite, PictureButtonsShowTheKeyboardFocus) {
  for (BoutonImage* b : {f().BitBtn1, f().BitBtn5}) {
    SCOPED_TRACE(b->objectName().toStdString());
    const QImage sansFocus = b->grab().toImage();
    const QRect marque = b->marqueFocus();
    b->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(b->hasFocus());
    fenetre->setAttribute(Qt::WA_KeyboardFocusChange, false);
    EXPECT_EQ(b->grab().toImage(), sansFocus) << "no mark before the keyboard is used";

    // Tab away and back: the keyboard now moves the focus.
    QTest::keyClick(b, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), b);
    const QImage avecFocus = b->grab().toImage();
    std::set<QRgb> couleurs;
    int changes = 0;
    for (int x = marque.left(); x <= marque.right(); ++x)
      for (int y : {marque.top(), marque.bottom()}) {
        couleurs.insert(avecFocus.pixel(x, y) & 0xFFFFFF);
        changes += avecFocus.pixel(x, y) != sansFocus.pixel(x, y) ? 1 : 0;
      }
    EXPECT_EQ(couleurs, (std::set<QRgb>{0x000000, 0xFFFFFF})) << "black dots on white";
    EXPECT_GT(changes, marque.width() / 2) << "the mark stands out from the picture";
    // Inside the mark the picture is untouched.
    const QRect dedans = marque.adjusted(1, 1, -1, -1);
    EXPECT_EQ(avecFocus.copy(dedans), sansFocus.copy(dedans));

    QTest::keyClick(b, Qt::Key_Tab);
    EXPECT_EQ(b->grab().toImage(), sansFocus) << "the mark goes with the focus";
  }
}

namespace {
// What a press could change: the counters, the labels and the sound sent.
struct Apercu {
  int questions, justes, fausses, abandons;
  bool enattente;
  std::vector<std::string> textes;
  std::size_t messages;
  bool operator==(const Apercu&) const = default;
};
}  // namespace

class Pression : public Accessibilite {
 protected:
  Apercu apercu() {
    Apercu a{e().questions, e().justes, e().fausses, e().abandons, e().enattente, {}, midi->messages.size()};
    for (const Etiquette* l : {f().Label3, f().Label4, f().Label5, f().Label6, f().Label7, f().Label8, f().Label9})
      a.textes.push_back(l->text().toStdString());
    return a;
  }
  // The figure of a right answer, as recorded from message `depuis` on.
  bool bravoDepuis(std::size_t depuis) { return notesDepuis(depuis) == std::vector<int>{86, 87, 88, 89, 90}; }
};

TEST_F(Pression, AScreenReadersPressOnAHiddenButtonChangesNothing) {
  struct Cas {
    const char* moment;
    std::function<void()> amene;
    std::vector<QAbstractButton*> caches;
  };
  const Cas cas[] = {
      {"before any question", [] {}, {f().BitBtn3, f().BitBtn4}},
      {"while a question waits", [this] { pose(); }, {f().BitBtn1}},
      {"after a give-up", [this] { presseAccessible(f().BitBtn3); }, {f().BitBtn3}},
      {"after a right answer", [this] { pose(); repondJuste(); }, {f().BitBtn3}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.moment);
    c.amene();
    laisseTourner();
    for (QAbstractButton* b : c.caches) {
      SCOPED_TRACE(b->objectName().toStdString());
      ASSERT_FALSE(b->isVisible());
      const Apercu avant = apercu();
      presseAccessible(b);
      laisseTourner();
      EXPECT_EQ(apercu(), avant) << "no count, no message, nothing sent to the output";
    }
  }
  // The same press on a shown button does press it.
  ASSERT_TRUE(f().BitBtn1->isVisible());
  const int questions = e().questions;
  presseAccessible(f().BitBtn1);
  laisseTourner();
  EXPECT_EQ(e().questions, questions + 1);
}

TEST_F(Pression, APressDuringAFigureIsJudgedAfterItOnce) {
  bool fait = false;
  virt.pendantSommeil = [&] {
    if (fait) return;
    fait = true;
    presseAccessible(f().boutonReponse(e().ton));
  };
  pose();
  virt.pendantSommeil = nullptr;
  ASSERT_TRUE(fait);
  EXPECT_EQ(e().justes, 0) << "nothing is judged while the figure sounds";
  EXPECT_TRUE(e().enattente) << "the ask ran to its end";
  const auto finQuestion = midi->messages.size();
  laisseTourner();
  laisseTourner();
  EXPECT_EQ(e().justes, 1);
  EXPECT_EQ(e().fausses, 0);
  EXPECT_FALSE(e().enattente);
  EXPECT_TRUE(bravoDepuis(finQuestion)) << "its figure follows the question's, once";
}

TEST_F(Pression, AHeldPressOnAButtonHiddenMeanwhileDoesNothing) {
  // While the failure figure sounds: the right answer, then give-up, both
  // through the screen reader. The answer hides give-up before its turn.
  pose();
  bool fait = false;
  virt.pendantSommeil = [&] {
    if (fait) return;
    fait = true;
    presseAccessible(f().boutonReponse(e().ton));
    presseAccessible(f().BitBtn3);
  };
  repondFaux();
  virt.pendantSommeil = nullptr;
  ASSERT_TRUE(fait);
  laisseTourner();
  laisseTourner();
  EXPECT_EQ(e().fausses, 1);
  EXPECT_EQ(e().justes, 1);
  EXPECT_EQ(e().abandons, 0);
}

TEST_F(Pression, KeysOnAHiddenOrDisabledButtonPressNothing) {
  struct Touche {
    const char* nom;
    Qt::Key touche;
    Qt::KeyboardModifiers modifs;
  };
  const Touche touches[] = {{"Space", Qt::Key_Space, Qt::NoModifier},
                            {"Return", Qt::Key_Return, Qt::NoModifier},
                            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
  // The keys go straight to the button, as they go to the one with the focus.
  const auto rienNeChange = [&](const char* nom, QAbstractButton* bouton) {
    for (const Touche& t : touches) {
      SCOPED_TRACE(std::string(nom) + ", " + t.nom);
      const Apercu avant = apercu();
      QTest::keyClick(bouton, t.touche, t.modifs);
      laisseTourner();
      EXPECT_EQ(apercu(), avant);
    }
  };
  rienNeChange("hidden give-up", f().BitBtn3);
  rienNeChange("hidden replay", f().BitBtn4);
  pose();
  rienNeChange("hidden play", f().BitBtn1);
  QAbstractButton* juste = f().boutonReponse(e().ton);
  juste->setEnabled(false);
  rienNeChange("disabled answer", juste);
  presseAccessible(juste);
  laisseTourner();
  EXPECT_EQ(e().justes, 0) << "nor the screen reader's press";
  // Enabled again, the same key answers.
  juste->setEnabled(true);
  QTest::keyClick(juste, Qt::Key_Return);
  laisseTourner();
  EXPECT_EQ(e().justes, 1);
}

TEST_F(Pression, AMenuItemTriggeredDuringAFigureWaitsForIt) {
  // A screen reader can trigger an item of the open menu while a figure
  // sounds: "Barème à zéro" then runs after it, as a held click would.
  bool fait = false;
  virt.pendantSommeil = [&] {
    if (fait) return;
    fait = true;
    f().Barmezro1->trigger();
  };
  pose();
  virt.pendantSommeil = nullptr;
  ASSERT_TRUE(fait);
  EXPECT_EQ(e().questions, 1) << "the series is not reset under the playing question";
  EXPECT_TRUE(e().enattente);
  laisseTourner();
  EXPECT_EQ(e().questions, 0);
  EXPECT_FALSE(e().enattente);
  EXPECT_EQ(lignesResultats().size(), 2u) << "the header and the series' line, once";
}
