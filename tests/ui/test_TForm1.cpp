// The main window as the user first sees it: every control read from the
// live widgets, the menu, the tab order, the state at start and the pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "Controles.h"
#include "EnPlace.h"
#include "SystemeVirtuel.h"
#include "TForm1.h"

namespace {

// Builds a new TForm1 on a virtual system for each test and compares the live widgets with
// expected values. A table of controls drives the main check: widgets are found by object name,
// then their type, place, caption, font and colours are read back. Other tests cover the menu, the
// Tab order, the reset and the grade texts, and the last ones grab the window as an image and read
// its pixels. The memo exists only after Memo1() has been called, so tests that expect it among
// the children make that call first.
enum class Genre { etiquette, cadreRelief, cadreCreux, boutonImage, bouton, panneau, memo };

const QColor menthe(0xD2, 0xFF, 0xEA);
const QColor bleu(0x00, 0x00, 0xFF), rouge(0xFF, 0x00, 0x00), noir(0, 0, 0), blanc(0xFF, 0xFF, 0xFF);
const QColor aucune;  // not checked, or transparent for a label's background
constexpr const char* sans = "DejaVu Sans Condensed";
constexpr const char* comic = "Comic Neue";

// One expected control, looked up by nom as its object name. A null famille skips the three font
// checks, so px and gras then mean nothing. An invalid fond skips the background check, and for a
// label it also demands transparency.
struct Controle {
  const char* nom;
  Genre genre;
  QRect geo;  // a label's width follows its text: only its corner and height count
  const char* legende;
  const char* famille;
  int px;
  bool gras;
  QColor encre;  // labels: text colour
  QColor fond;   // labels and panel: background (aucune: transparent label)
  bool visible;  // shown at start
};

// Place of answer button n: two columns of twelve, filled from the bottom up in steps of 24.
// Button 1 is at (32, 304), button 12 at (32, 40), and button 13 starts the second column at (132,
// 304). The height of 25 makes neighbours overlap by one pixel.
QRect colonne(int n) { return {n <= 12 ? 32 : 132, 304 - 24 * ((n - 1) % 12), 100, 25}; }

// Expected state just after construction, before the window is shown. Captions are UTF-8 and
// compared exactly, so leading, trailing and doubled blanks count.
const Controle controles[] = {
    {"Label1", Genre::etiquette, {384, 24, 0, 13}, "Accords arpégés", sans, 11, true, bleu, menthe, true},
    {"Label2", Genre::etiquette, {384, 48, 0, 13}, "jusqu'à 3 altérations", sans, 11, true, bleu, menthe, true},
    {"Label3", Genre::etiquette, {452, 376, 0, 13}, "Questions: 0", sans, 11, true, rouge, menthe, true},
    {"Label4", Genre::etiquette, {300, 376, 0, 13}, "Justes : 0", sans, 11, true, rouge, menthe, true},
    {"Label5", Genre::etiquette, {300, 400, 0, 13}, "Fausses : 0", sans, 11, true, rouge, menthe, true},
    {"Label6", Genre::etiquette, {300, 424, 0, 13}, "Abandons : 0", sans, 11, true, rouge, menthe, true},
    {"Label7", Genre::etiquette, {452, 400, 0, 13}, "Réflexion moy.: ", sans, 11, true, rouge, menthe, true},
    {"Label8", Genre::etiquette, {452, 424, 0, 13}, "Note  :", sans, 11, true, rouge, menthe, true},
    {"Label9", Genre::etiquette, {112, 340, 0, 13}, "", sans, 11, true, noir, aucune, true},
    {"Label10", Genre::etiquette, {32, 20, 0, 13}, "Tons MAJEURS     Tons MINEURS", sans, 11, true, bleu, menthe, true},
    {"Label11", Genre::etiquette, {20, 452, 0, 13}, " Reconnaissance auditive de tonalités ", sans, 11, true, blanc,
     QColor(0x0C, 0x01, 0xDE), true},
    {"Label12", Genre::etiquette, {16, 360, 0, 10}, "Le LA est donné", comic, 9, false, noir, menthe, true},
    {"Bevel1", Genre::cadreRelief, {372, 16, 205, 53}, "", nullptr, 0, false, aucune, aucune, true},
    {"Bevel2", Genre::cadreRelief, {288, 364, 337, 85}, "", nullptr, 0, false, aucune, aucune, true},
    {"Bevel3", Genre::cadreCreux, {4, 4, 633, 473}, "", nullptr, 0, false, aucune, aucune, true},
    {"Panel1", Genre::panneau, {564, 120, 41, 37}, "Panel1", comic, 11, false, aucune, QColor(0xFF, 0xF9, 0xA6), false},
    {"BitBtn1", Genre::boutonImage, {179, 375, 66, 66}, "", comic, 11, false, aucune, aucune, true},
    {"BitBtn2", Genre::boutonImage, {561, 167, 50, 50}, "", comic, 11, false, aucune, aucune, false},
    {"BitBtn3", Genre::boutonImage, {97, 375, 68, 66}, "", comic, 11, false, aucune, aucune, false},
    {"BitBtn4", Genre::boutonImage, {16, 376, 65, 65}, "", comic, 11, false, aucune, aucune, false},
    {"BitBtn5", Genre::boutonImage, {608, 8, 25, 25}, "", comic, 11, false, aucune, aucune, true},
    {"Button1", Genre::bouton, colonne(1), "DO", comic, 12, false, aucune, aucune, true},
    {"Button2", Genre::bouton, colonne(2), "DO# ou REb", comic, 12, false, aucune, aucune, true},
    {"Button3", Genre::bouton, colonne(3), "RE", comic, 12, false, aucune, aucune, true},
    {"Button4", Genre::bouton, colonne(4), "MIb", comic, 12, false, aucune, aucune, true},
    {"Button5", Genre::bouton, colonne(5), "MI", comic, 12, false, aucune, aucune, true},
    {"Button6", Genre::bouton, colonne(6), "FA", comic, 12, false, aucune, aucune, true},
    {"Button7", Genre::bouton, colonne(7), "FA# ou SOLb", comic, 12, false, aucune, aucune, true},
    {"Button8", Genre::bouton, colonne(8), "SOL", comic, 12, false, aucune, aucune, true},
    {"Button9", Genre::bouton, colonne(9), "LAb", comic, 12, false, aucune, aucune, true},
    {"Button10", Genre::bouton, colonne(10), "LA", comic, 12, false, aucune, aucune, true},
    {"Button11", Genre::bouton, colonne(11), "SIb", comic, 12, false, aucune, aucune, true},
    {"Button12", Genre::bouton, colonne(12), "SI ou DOb ", comic, 12, false, aucune, aucune, true},
    {"Button13", Genre::bouton, colonne(13), "DO", comic, 12, false, aucune, aucune, true},
    {"Button14", Genre::bouton, colonne(14), "DO#", comic, 12, false, aucune, aucune, true},
    {"Button15", Genre::bouton, colonne(15), "RE", comic, 12, false, aucune, aucune, true},
    {"Button16", Genre::bouton, colonne(16), "RE# ou MIb", comic, 12, false, aucune, aucune, true},
    {"Button17", Genre::bouton, colonne(17), "MI", comic, 12, false, aucune, aucune, true},
    {"Button18", Genre::bouton, colonne(18), "FA", comic, 12, false, aucune, aucune, true},
    {"Button19", Genre::bouton, colonne(19), "FA#", comic, 12, false, aucune, aucune, true},
    {"Button20", Genre::bouton, colonne(20), "SOL", comic, 12, false, aucune, aucune, true},
    {"Button21", Genre::bouton, colonne(21), "SOL# ou LAb", comic, 12, false, aucune, aucune, true},
    {"Button22", Genre::bouton, colonne(22), "LA", comic, 12, false, aucune, aucune, true},
    {"Button23", Genre::bouton, colonne(23), "LA# ou SIb", comic, 12, false, aucune, aucune, true},
    {"Button24", Genre::bouton, colonne(24), "SI", comic, 12, false, aucune, aucune, true},
    {"Button25", Genre::bouton, {496, 332, 105, 25}, "Paramètres", comic, 11, false, aucune, aucune, true},
    {"Memo1", Genre::memo, {364, 340, 13, 13}, "M\ne\nm\no\n1", comic, 11, false, aucune, aucune, false},
};

// Tells whether a widget has the class that its kind calls for. A null pointer fails every kind,
// because the casts then give null.
bool estDuGenre(QWidget* w, Genre g) {
  switch (g) {
    case Genre::etiquette: return dynamic_cast<Etiquette*>(w) != nullptr;
    case Genre::cadreRelief:
    case Genre::cadreCreux: {
      auto* c = dynamic_cast<Cadre*>(w);
      // The class alone cannot separate the two frames, so the style must agree with the kind
      // asked for. A raised frame tested as cadreCreux gives true == false, hence a refusal.
      return c != nullptr && (c->style() == Cadre::Style::enRelief) == (g == Genre::cadreRelief);
    }
    case Genre::boutonImage: return dynamic_cast<BoutonImage*>(w) != nullptr;
    // A picture button also passes as a push button, so it is ruled out explicitly.
    case Genre::bouton: return dynamic_cast<QPushButton*>(w) != nullptr && dynamic_cast<BoutonImage*>(w) == nullptr;
    case Genre::panneau: return dynamic_cast<Panneau*>(w) != nullptr;
    case Genre::memo: return dynamic_cast<QPlainTextEdit*>(w) != nullptr;
  }
  // Reached only with a value outside the enumerators, since each case returns.
  return false;
}

// Reads the caption through whichever class the widget has. A frame matches none of them and
// yields a null string, which Qt treats as equal to the empty caption in the table.
QString legendeDe(QWidget* w) {
  if (auto* e = dynamic_cast<Etiquette*>(w)) return e->text();
  if (auto* p = dynamic_cast<Panneau*>(w)) return p->text();
  if (auto* m = dynamic_cast<QPlainTextEdit*>(w)) return m->toPlainText();
  if (auto* b = dynamic_cast<QPushButton*>(w)) return b->text();
  return {};
}

// Gives each test its own window, so changes to the counters or the controls do not carry over.
class Fenetre : public testing::Test {
 protected:
  void SetUp() override { form = std::make_unique<TForm1>(); }
  // Returns null when no child has that name. The search goes through all levels, which is why the
  // parent is checked separately.
  QWidget* controle(const char* nom) const { return form->findChild<QWidget*>(nom); }

  // The order of these three members matters: they are destroyed in reverse, so the window goes
  // first, while the virtual system is still installed and alive.
  SystemeVirtuel sys;
  const SystemeInstalle installe{sys};
  std::unique_ptr<TForm1> form;
};

TEST_F(Fenetre, EveryControlAsDesigned) {
  // Without this call the Memo1 row would find no widget and end the test.
  form->Memo1();
  for (const Controle& c : controles) {
    SCOPED_TRACE(c.nom);
    QWidget* w = controle(c.nom);
    // Stops here rather than going on, as the lines below use the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), form.get());
    EXPECT_TRUE(estDuGenre(w, c.genre));
    if (c.genre == Genre::etiquette) {
      EXPECT_EQ(w->pos(), c.geo.topLeft());
      EXPECT_EQ(w->height(), c.geo.height());
      // The width must be positive exactly when there is a caption: Label9 is empty and so must
      // have width 0.
      EXPECT_EQ(w->width() > 0, *c.legende != '\0');
    } else {
      EXPECT_EQ(w->geometry(), c.geo);
    }
    EXPECT_EQ(legendeDe(w), QString::fromUtf8(c.legende));
    if (c.famille != nullptr) {
      // QFontInfo describes the font really used, not the one requested, so a missing family
      // replaced by another is caught here.
      const QFontInfo police(w->font());
      EXPECT_EQ(police.family(), c.famille);
      EXPECT_EQ(police.pixelSize(), c.px);
      EXPECT_EQ(police.bold(), c.gras);
    }
    if (c.genre == Genre::etiquette) {
      auto* e = dynamic_cast<Etiquette*>(w);
      EXPECT_EQ(w->palette().color(QPalette::WindowText), c.encre);
      // Label9 is the one label with no valid background in the table, so it alone must be
      // transparent.
      EXPECT_EQ(e->transparent(), !c.fond.isValid());
    }
    if (c.fond.isValid()) {
      EXPECT_EQ(w->palette().color(QPalette::Window), c.fond);
    }
    // The window is not shown yet, so isVisible() would be false for all its children. isHidden()
    // reports each control's own setting.
    EXPECT_EQ(!w->isHidden(), c.visible);
  }
}

// The pictures are smaller than their buttons and must not be stretched: BitBtn1 is 66 by 66 and
// its picture 64 by 64.
TEST_F(Fenetre, BitmapButtonsShowTheirPicturesAtTheirOwnSize) {
  const struct {
    BoutonImage* bouton;
    QSize taille;
  } cas[] = {{form->BitBtn1, {64, 64}}, {form->BitBtn2, {48, 48}}, {form->BitBtn3, {64, 61}},
             {form->BitBtn4, {64, 64}}, {form->BitBtn5, {18, 18}}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.bouton->objectName().toStdString());
    EXPECT_EQ(c.bouton->image().size(), c.taille);
    EXPECT_TRUE(c.bouton->text().isEmpty());
    // Neither flag may be set, as they let the Enter key press a button in a dialog without it
    // having the focus.
    EXPECT_FALSE(c.bouton->isDefault());
    EXPECT_FALSE(c.bouton->autoDefault());
  }
}

TEST_F(Fenetre, WindowIsBorderlessFixedAndMint) {
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Reconnaissance auditive de tonalités"));
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->size(), QSize(640, 480));
  // Equal minimum and maximum sizes are what keeps the window from being resized.
  EXPECT_EQ(form->minimumSize(), QSize(640, 480));
  EXPECT_EQ(form->maximumSize(), QSize(640, 480));
  EXPECT_EQ(form->palette().color(QPalette::Window), menthe);
  EXPECT_EQ(QFontInfo(form->font()).family(), comic);
  EXPECT_EQ(QFontInfo(form->font()).pixelSize(), 11);
  EXPECT_EQ(Form1, form.get());
  const QRect ecran = QGuiApplication::primaryScreen()->geometry();
  // Centred on the whole primary screen, whose origin need not be (0, 0). On a 1920 by 1080 screen
  // at the origin this gives (640, 300).
  EXPECT_EQ(form->pos(), QPoint(ecran.x() + (ecran.width() - 640) / 2, ecran.y() + (ecran.height() - 480) / 2));
}

// Children are listed from the bottom of the stack to the top. Bevel3 covers nearly the whole
// window, so the buttons must come after it to stay above it and receive the mouse.
TEST_F(Fenetre, StackingFollowsTheCreationOrder) {
  form->Memo1();
  QStringList ordre;
  // The window may also own objects that are not widgets, such as actions; these have no place in
  // the stack.
  for (QObject* o : form->children())
    if (o->isWidgetType()) ordre << o->objectName();
  QStringList attendu{"Label3", "Label4", "Label1", "Label2", "Bevel1", "Label5", "Label6",
                      "Label7", "Label8", "Bevel2", "Label9", "Bevel3", "Label10", "Label11",
                      "Label12", "Panel1", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"};
  for (int n = 1; n <= 13; ++n) attendu << QString("Button%1").arg(n);
  // BitBtn5 comes between the two halves of the button series, not beside the other picture
  // buttons.
  attendu << "BitBtn5";
  for (int n = 14; n <= 25; ++n) attendu << QString("Button%1").arg(n);
  // Though built on request, the memo is expected after Button25 and before the menu, not at the
  // end of the list.
  attendu << "Memo1" << "PopupMenu1";
  EXPECT_EQ(ordre, attendu);
}

TEST_F(Fenetre, HiddenMemoIsBuiltOnceWhenFirstAskedForAndTabbedAfterTheLastButton) {
  // Must come before any call to Memo1(), which would create the widget.
  EXPECT_EQ(form->findChild<QPlainTextEdit*>(), nullptr);
  QPlainTextEdit* const memo = form->Memo1();
  ASSERT_NE(memo, nullptr);
  // A second call has to return the same object, not build another.
  EXPECT_EQ(form->Memo1(), memo);
  EXPECT_EQ(form->findChildren<QPlainTextEdit*>().size(), 1);
  // A widget created late joins the end of the focus chain by default, so its place right after
  // Button25 is checked.
  EXPECT_EQ(form->Button25->nextInFocusChain(), memo);
}

TEST_F(Fenetre, TabVisitsTheShownButtonsInOrder) {
  form->Memo1();
  form->show();
  form->activateWindow();
  // Key presses and focus depend on the window being active, so the test stops if it does not
  // become so in two seconds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 2000));
  form->BitBtn1->setFocus();
  QStringList visites;
  // The round has 27 stops: BitBtn1, thirteen buttons, BitBtn5 and twelve buttons. The 28th visit
  // shows that Tab comes back to the start.
  for (int i = 0; i < 28; ++i) {
    // The name is noted before Tab is sent, so the list begins with BitBtn1 itself.
    visites << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // BitBtn2, BitBtn3, BitBtn4, Panel1 and Memo1 are hidden: Tab skips them.
  QStringList attendu{"BitBtn1"};
  for (int n = 1; n <= 13; ++n) attendu << QString("Button%1").arg(n);
  attendu << "BitBtn5";
  for (int n = 14; n <= 25; ++n) attendu << QString("Button%1").arg(n);
  attendu << "BitBtn1";
  EXPECT_EQ(visites, attendu);
}

TEST_F(Fenetre, MenuHoldsTwelvePlainItemsOfFixedState) {
  const struct {
    QAction* item;
    const char* nom;
    const char* legende;
    bool actif;
  } items[] = {
      {form->Ascendants1, "Ascendants1", "Accords arpégés", true},
      {form->Descendants1, "Descendants1", "Accords plaqués", false},
      {form->Ascendantsetdescendants1, "Ascendantsetdescendants1", "Renversements arpégés", false},
      {form->Simultans1, "Simultans1", "Renversements plaqués", false},
      {form->N2, "N2", "Fin de phrases", false},
      {form->N1, "N1", "Avalanches", false},
      {form->Facile4intervalles1, "Facile4intervalles1", "------------------------------", true},
      {form->Moyen8intervalles1, "Moyen8intervalles1", "-> 3 altérations à l'armure", true},
      {form->Difficile12intervalles1, "Difficile12intervalles1", "Toutes les armures", false},
      {form->SurMesure1, "SurMesure1", "-------------------------------", true},
      {form->Barmezro1, "Barmezro1", "Barème à zéro", true},
      {form->Choixdutimbre1, "Choixdutimbre1", "Choix du timbre", false},
  };
  // The count is settled first because the loop reads positions 0 to 11.
  ASSERT_EQ(form->PopupMenu1->actions().size(), 12);
  EXPECT_EQ(form->PopupMenu1->objectName(), "PopupMenu1");
  for (int i = 0; i < 12; ++i) {
    const auto& it = items[i];
    SCOPED_TRACE(it.nom);
    // Position i must hold the very action that the window's member points to, not just one with
    // the same text.
    EXPECT_EQ(form->PopupMenu1->actions().at(i), it.item);
    EXPECT_EQ(it.item->objectName(), it.nom);
    EXPECT_EQ(it.item->text(), QString::fromUtf8(it.legende));
    EXPECT_EQ(it.item->isEnabled(), it.actif);
    // The two rows of dashes are ordinary enabled items with text, so they must not be turned into
    // real separators.
    EXPECT_FALSE(it.item->isSeparator());
    EXPECT_FALSE(it.item->isCheckable());
    EXPECT_TRUE(it.item->shortcut().isEmpty());
  }
}

TEST_F(Fenetre, StartsWithPlayShownAndNoPlaceholderVisible) {
  // isVisible() is true only when the parent is shown as well, so the window has to be up for the
  // checks below.
  form->show();
  EXPECT_TRUE(form->BitBtn1->isVisible());
  EXPECT_TRUE(form->BitBtn1->isEnabled());
  EXPECT_FALSE(form->BitBtn3->isVisible());
  EXPECT_FALSE(form->BitBtn4->isVisible());
  EXPECT_FALSE(form->BitBtn2->isVisible());
  EXPECT_FALSE(form->Panel1->isVisible());
  // This call creates the memo while the window is already on screen, and it must still stay
  // hidden.
  EXPECT_FALSE(form->Memo1()->isVisible());
  // A caption beginning with "Label" would be a control's own name left in place of its text.
  for (Etiquette* e : {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5, form->Label6,
                       form->Label7, form->Label8, form->Label9})
    EXPECT_FALSE(e->text().startsWith("Label")) << e->objectName().toStdString();
  EXPECT_TRUE(form->Label9->text().isEmpty());
  EXPECT_EQ(form->etat.exercice, 1);
  EXPECT_EQ(form->etat.niveau, 1);
  EXPECT_EQ(form->etat.moyenne, 21.0);
  EXPECT_FALSE(form->etat.enattente);
  // Keys run from 1 to 24 and lead to the button of the same number; Button25 is not an answer
  // button.
  for (int cle = 1; cle <= 24; ++cle) EXPECT_EQ(form->boutonReponse(cle), controle(qPrintable(QString("Button%1").arg(cle))));
}

TEST_F(Fenetre, ResetKeepsTheMessageAndHidesTheQuestionButtons) {
  form->show();
  // Puts the window in the middle of a question, with counters and captions that differ from the
  // start, so that the reset has something to undo.
  form->BitBtn3->show();
  form->BitBtn4->show();
  form->BitBtn1->hide();
  form->etat.questions = 3;
  form->etat.justes = 2;
  form->Label3->setText(QString("Questions: 3"));
  form->Label9->setText(QString("SI Majeur"));
  form->init();
  EXPECT_TRUE(form->BitBtn1->isVisible());
  EXPECT_FALSE(form->BitBtn3->isVisible());
  EXPECT_FALSE(form->BitBtn4->isVisible());
  EXPECT_EQ(form->Label3->text(), "Questions: 0");
  EXPECT_EQ(form->Label4->text(), "Justes : 0");
  // The message in Label9 must outlive the reset, unlike the counter captions.
  EXPECT_EQ(form->Label9->text(), "SI Majeur");
  EXPECT_EQ(form->etat.rang, 1);
}

TEST_F(Fenetre, GradeAndAverageFollowTheRegionalSeparator) {
  // Set after the window was built, so the separator must be read when the number is written, not
  // kept from construction.
  sys.regionaux.separateurDecimal = ",";
  form->etat.questions = 3;
  form->etat.justes = 2;
  form->etat.fausses = 1;
  form->etat.enattente = true;
  form->note();
  // Two right answers out of three, brought to a scale of 20, give 13.333, shown with two decimals
  // and the regional comma.
  EXPECT_EQ(form->Label8->text(), "Moyenne  : 13,33");
  form->affiche();
  // affiche() replaces the text that note() wrote in the same label. The grade is the same, but
  // the wording and the blanks differ.
  EXPECT_EQ(form->Label8->text(), "Note  :13,33");
  EXPECT_EQ(form->Label7->text(), QString::fromUtf8("Réflexion moy.: "));
}

// ---- Pixels of the window as drawn ----

QPoint coinImage(const BoutonImage* b) {
  // The picture is centred, with odd remainders rounded down. BitBtn3 is 68 by 66 at (97, 375)
  // with a 64 by 61 picture: the margins are 2 and 5 / 2 = 2, so its corner is at (99, 377).
  return b->pos() + QPoint((b->width() - b->image().width()) / 2, (b->height() - b->image().height()) / 2);
}

// The face of a plain button of that size at that point, for comparing a
// transparent pixel of a picture with it.
QColor faceBouton(QSize taille, QPoint p) {
  // The button has no parent, so it takes the application's palette and not the mint one of the
  // window. It is never shown, as grab() can draw it anyway.
  QPushButton b;
  b.resize(taille);
  return b.grab().toImage().pixelColor(p);
}

// The runs of columns holding text-coloured pixels in the rows of a label.
std::vector<std::pair<int, int>> colonnesEncrees(const QImage& img, const QRect& zone, const QColor& fond) {
  // A column counts as inked when one of its pixels differs from fond, which includes the softened
  // edges of letters. Nearby columns are then joined, so that a run stands for a group of words
  // and not for a single letter.
  std::vector<std::pair<int, int>> runs;
  // Looks 40 columns past the zone to catch text drawn beyond it. Those columns must still lie
  // inside the image, because a pixel read outside it gives an invalid colour that would count as
  // ink.
  for (int x = zone.left(); x <= zone.right() + 40; ++x) {
    bool encre = false;
    for (int y = zone.top(); y <= zone.bottom(); ++y) encre = encre || img.pixelColor(x, y) != fond;
    if (!encre) continue;
    // A step of up to 8 columns continues the run: after column 100, column 108 extends it and
    // column 109 starts a new one.
    if (!runs.empty() && runs.back().second >= x - 8) runs.back().second = x;
    else runs.push_back({x, x});
  }
  return runs;
}

TEST_F(Fenetre, RenderingShowsBackgroundBannerPicturesAndFrames) {
  // These two are hidden at the start, and grab() leaves hidden children out.
  form->BitBtn3->show();
  form->BitBtn4->show();
  const QImage img = form->grab().toImage();
  // Compared as drawn, at 8 bits a channel.
  const QColor clair(form->palette().color(QPalette::Light).rgb()), sombre(form->palette().color(QPalette::Dark).rgb());

  // Only Bevel3 covers this point, so the frame must leave the background inside it untouched.
  EXPECT_EQ(img.pixelColor(300, 250), menthe);
  EXPECT_EQ(img.pixelColor(21, 453), QColor(0x0C, 0x01, 0xDE));  // the banner's leading blank

  const struct {
    BoutonImage* bouton;
    // Counted from the picture's own corner, not from the button's.
    QPoint dansImage;
    QColor couleur;
  } pictures[] = {
      {form->BitBtn1, {5, 5}, QColor(0xAD, 0xE3, 0x74)}, {form->BitBtn1, {32, 40}, QColor(0xA8, 0x45, 0x0E)},
      {form->BitBtn3, {32, 8}, QColor(0xFF, 0x33, 0x00)}, {form->BitBtn3, {4, 4}, QColor(0xFF, 0xFF, 0x99)},
      {form->BitBtn4, {5, 5}, QColor(0xEE, 0xEE, 0xEE)},  {form->BitBtn5, {8, 8}, QColor(0x80, 0x00, 0x00)},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.bouton->objectName().toStdString());
    // For BitBtn1 the picture starts at (180, 376), so its point (5, 5) is read at (185, 381) in
    // the window.
    EXPECT_EQ(img.pixelColor(coinImage(p.bouton) + p.dansImage), p.couleur);
  }

  // Transparent pixels show the button face: BitBtn1's blue left line, BitBtn5's olive ground.
  for (const auto& [bouton, point] : {std::pair{form->BitBtn1, QPoint(0, 32)}, std::pair{form->BitBtn5, QPoint(0, 9)}}) {
    SCOPED_TRACE(bouton->objectName().toStdString());
    // The same point counted from the button's corner: for BitBtn5 the margin is 3, so (0, 9) in
    // the picture is (3, 12) in the button. The face may be shaded, so it has to be compared at
    // that very point.
    const QPoint dansBouton = coinImage(bouton) - bouton->pos() + point;
    EXPECT_EQ(img.pixelColor(bouton->pos() + dansBouton), faceBouton(bouton->size(), dansBouton));
  }

  // Frames: raised = light outside, dark one pixel in; lowered the reverse.
  EXPECT_EQ(img.pixelColor(380, 16), clair);
  // Row 17 is the second row of Bevel1, whose top is at 16.
  EXPECT_EQ(img.pixelColor(380, 17), sombre);
  EXPECT_EQ(img.pixelColor(372, 40), clair);
  // Column 576 is the last of Bevel1 (372 + 205 - 1), where the outer line is the dark one.
  EXPECT_EQ(img.pixelColor(576, 40), sombre);
  EXPECT_EQ(img.pixelColor(300, 4), sombre);
  EXPECT_EQ(img.pixelColor(300, 5), clair);
  // The last column of Bevel3 (4 + 633 - 1) is light, the opposite of Bevel1.
  EXPECT_EQ(img.pixelColor(636, 300), clair);
  // If the two shades were equal, the frame checks above would prove nothing.
  EXPECT_NE(clair, sombre);
}

TEST_F(Fenetre, HeadingHalvesStandOverTheirColumnsAndBannerKeepsItsLength) {
  const QImage img = form->grab().toImage();
  const auto moities = colonnesEncrees(img, form->Label10->geometry(), menthe);
  // The five blanks in the middle of the heading must be wider than the 8 columns that join a run,
  // while the single blank inside each half must not be. The lines below need exactly two runs.
  ASSERT_EQ(moities.size(), 2u);
  // The bounds are those of the button columns: 32 to 131 for the first and 132 to 231 for the
  // second.
  EXPECT_GE(moities[0].first, 32);
  EXPECT_LT(moities[0].second, 132);
  EXPECT_GE(moities[1].first, 132);
  EXPECT_LT(moities[1].second, 232);
  const QRect banniere = form->Label11->geometry();
  // Text widths vary a little with font rendering, so 216 to 228 is accepted.
  EXPECT_NEAR(banniere.width(), 222, 6);
  // right() is the last column inside the label, so the banner's colour must reach it and stop
  // there, with the window's mint in the next column.
  EXPECT_EQ(img.pixelColor(banniere.right(), banniere.top()), QColor(0x0C, 0x01, 0xDE));
  EXPECT_EQ(img.pixelColor(banniere.right() + 1, banniere.top()), menthe);
}

}  // namespace
