// The window's own controls: labels that fit their text, frames that let
// clicks through, picture buttons with a transparent colour and a disabled look.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "Controles.h"
#include "Images.h"

namespace {

TEST(Etiquette, GrowsAndShrinksToTheRightOfItsLeftEdge) {
  QWidget parent;
  auto* e = new Etiquette(&parent);
  QFont f;
  f.setPixelSize(11);
  f.setBold(true);
  e->setFont(f);
  e->move(112, 340);
  e->setText(QString("LA"));
  const int court = e->width();
  e->setText(QString("SOL# ou LAb mineur"));
  EXPECT_EQ(e->pos(), QPoint(112, 340));
  // The text goes from 2 characters to 18, so three times the width leaves room for differences
  // between fonts.
  EXPECT_GT(e->width(), 3 * court);
  e->setText(QString());
  // An empty text takes no width at all, yet the label keeps its place for the next one.
  EXPECT_EQ(e->width(), 0);
  EXPECT_EQ(e->pos(), QPoint(112, 340));
  // A larger font makes the same text wider and taller.
  e->setText(QString("SOL# ou LAb mineur"));
  // Measured at 11 pixels, before the font doubles to 22 with the text unchanged.
  const QSize avant = e->size();
  f.setPixelSize(22);
  e->setFont(f);
  EXPECT_GT(e->width(), avant.width());
  EXPECT_GT(e->height(), avant.height());
}

// Built with its font and first text, a label has the size the same font and
// text give it when set one after the other, and still follows later changes.
TEST(Etiquette, BuiltWithFontAndTextSizedAsWhenSetAfterwards) {
  QWidget parent;
  QFont gras;
  gras.setPixelSize(11);
  gras.setBold(true);
  QFont grand;
  grand.setPixelSize(22);
  // Two fonts and an empty text: the last case checks that a label built with nothing to show has
  // no width, as one emptied later.
  const struct {
    QFont police;
    QString texte;
  } cas[] = {{gras, QString("Tons MAJEURS     Tons MINEURS")}, {grand, QString("LA")}, {gras, QString()}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte.toStdString());
    auto* construite = new Etiquette(&parent, c.police, c.texte);
    auto* reglee = new Etiquette(&parent);
    reglee->setFont(c.police);
    reglee->setText(c.texte);
    EXPECT_EQ(construite->text(), c.texte);
    EXPECT_EQ(construite->size(), reglee->size());
    EXPECT_EQ(construite->width() > 0, !c.texte.isEmpty());
    // Both labels now change in the same way, which shows that the one sized by its constructor
    // still refits itself.
    construite->setText(QString("SOL# ou LAb mineur"));
    reglee->setText(QString("SOL# ou LAb mineur"));
    EXPECT_EQ(construite->size(), reglee->size());
    // Each case switches to the other font, 22 to 11 or 11 to 22. Only construite changes, so the
    // sizes must now differ.
    construite->setFont(c.police.pixelSize() == 22 ? gras : grand);
    EXPECT_NE(construite->size(), reglee->size());
  }
}

TEST(Etiquette, PaintsItsBackgroundUnlessTransparent) {
  QWidget parent;
  parent.resize(200, 40);
  QPalette p = parent.palette();
  p.setColor(QPalette::Window, QColor(0xD2, 0xFF, 0xEA));
  parent.setPalette(p);
  // The parent paints a known colour of its own, which is what the transparent label has to let
  // through.
  parent.setAutoFillBackground(true);
  auto* opaque = new Etiquette(&parent);
  p.setColor(QPalette::Window, QColor(0x0C, 0x01, 0xDE));
  opaque->setPalette(p);
  opaque->setText(QString(" Banniere "));
  auto* transparente = new Etiquette(&parent);
  // Same palette as the opaque label, so only the transparent flag can explain a different pixel.
  transparente->setPalette(p);
  transparente->setTransparent(true);
  transparente->move(0, 20);
  transparente->setText(QString(" Message "));
  const QImage img = parent.grab().toImage();
  // Both texts begin with a space, so a pixel one in from the label's corner shows background and
  // not a letter. The second label starts at y = 20, hence 21.
  EXPECT_EQ(img.pixelColor(1, 1), QColor(0x0C, 0x01, 0xDE));
  EXPECT_EQ(img.pixelColor(1, 21), QColor(0xD2, 0xFF, 0xEA));
}

TEST(Cadre, LetsClicksThroughToTheButtonBelow) {
  QWidget fenetre;
  fenetre.resize(120, 80);
  auto* bouton = new QPushButton(QString("DO"), &fenetre);
  bouton->setGeometry(10, 10, 100, 25);
  // Created after the button, the frame is stacked above it and covers the whole window.
  auto* cadre = new Cadre(&fenetre, Cadre::Style::enCreux);
  cadre->setGeometry(0, 0, 120, 80);  // above the button
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre, 2000));
  QSignalSpy clics(bouton, &QPushButton::clicked);
  // Sent to the window, not to the button, so that Qt has to find the widget under the point
  // itself; a click given straight to the button would pass whatever the frame did. (50, 20) lies
  // inside the button, which spans 10 to 110 across and 10 to 35 down.
  QTest::mouseClick(fenetre.windowHandle(), Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(clics.count(), 1);
}

TEST(BoutonImage, CornerColourIsTransparentAndSecondCellIsTheDisabledLook) {
  QWidget parent;
  const QImage deux = imageQuitter();
  BoutonImage b(&parent, deux, 2);
  const QImage actif = b.image(true).toImage();
  const QImage inactif = b.image(false).toImage();
  ASSERT_EQ(actif.size(), QSize(18, 18));
  ASSERT_EQ(inactif.size(), QSize(18, 18));
  // (0, 17) is the bottom left pixel of an 18 x 18 cell, the corner whose colour becomes
  // transparent.
  EXPECT_EQ(qAlpha(actif.pixel(0, 17)), 0);
  EXPECT_EQ(qAlpha(inactif.pixel(0, 17)), 0);
  EXPECT_EQ(actif.pixelColor(8, 8), deux.pixelColor(8, 8));
  EXPECT_EQ(inactif.pixelColor(2, 2), QColor(0x80, 0x80, 0x80));
  // The second cell starts 18 pixels along the strip, so its pixel 2 is the strip's pixel 20.
  EXPECT_EQ(inactif.pixelColor(2, 2), deux.pixelColor(20, 2));
  EXPECT_NE(actif, inactif);

  // A single picture: the style greys it when disabled.
  BoutonImage seul(&parent, imageJouer());
  EXPECT_EQ(seul.image(true).size(), QSize(64, 64));
  EXPECT_NE(seul.image(false).toImage(), seul.image(true).toImage());
}

TEST(BoutonImage, ShowsTheDisabledCellWhenDisabled) {
  QWidget parent;
  auto* b = new BoutonImage(&parent, imageQuitter(), 2);
  b->setGeometry(0, 0, 25, 25);
  // An 18-pixel picture centred in 25 leaves 7 over, so it starts 3 pixels in.
  const QPoint croix(3 + 8, 3 + 8);  // a pixel of the cross, picture centred
  EXPECT_EQ(b->grab().toImage().pixelColor(croix), QColor(0x80, 0x00, 0x00));
  b->setEnabled(false);
  EXPECT_NE(b->grab().toImage().pixelColor(croix), QColor(0x80, 0x00, 0x00));
}

TEST(BoutonImage, APictureDrawnWhenNeededIsDrawnOnceAtItsFirstPaintNotWhileHidden) {
  QWidget parent;
  parent.resize(100, 100);
  int dessins = 0;
  auto* b = new BoutonImage(&parent, BoutonImage::Dessin([&] {
                              ++dessins;
                              return imageQuitter();
                            }),
                            2);
  b->setGeometry(0, 0, 25, 25);
  b->hide();
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 2000));
  // Painting the parent must not ask a hidden button for its picture.
  parent.repaint();
  EXPECT_EQ(dessins, 0) << "drawn for a hidden button";

  b->show();
  // repaint() paints before it returns, so the count can be checked at once.
  b->repaint();
  EXPECT_EQ(dessins, 1);
  // The same picture as one given at once, in both states.
  const BoutonImage donnee(&parent, imageQuitter(), 2);
  EXPECT_EQ(b->image(true).toImage(), donnee.image(true).toImage());
  EXPECT_EQ(b->image(false).toImage(), donnee.image(false).toImage());
  b->repaint();
  // The image() calls and a second paint have come in between, so the first drawing must have been
  // kept.
  EXPECT_EQ(dessins, 1) << "drawn again";
}

TEST(AvecCoinTransparent, ClearsEveryPixelOfTheCornerColourOnly) {
  // RGB32 has no alpha of its own, so any transparency found below comes from the conversion.
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(QColor(1, 2, 3));
  img.setPixelColor(2, 1, QColor(9, 9, 9));
  const QImage t = avecCoinTransparent(img);
  int transparents = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) transparents += qAlpha(t.pixel(x, y)) == 0;
  // 4 x 3 = 12 pixels, less the one of another colour.
  EXPECT_EQ(transparents, 11);
  EXPECT_EQ(t.pixelColor(2, 1), QColor(9, 9, 9));
}

}  // namespace
