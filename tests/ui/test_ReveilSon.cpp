// What wakes the audio output ahead of a figure: the button's press asks for
// it before the release that plays, and the filter never takes an event
// from the widget it was meant for.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "ReveilSon.h"

TEST(ReveilSon, ThePressAsksForTheOutputBeforeTheReleasePlays) {
  int demandes = 0;
  int clics = 0;
  int demandesAuClic = -1;
  QPushButton bouton("Jouer");
  bouton.resize(120, 40);
  bouton.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bouton));
  QObject::connect(&bouton, &QPushButton::clicked, [&] {
    ++clics;
    demandesAuClic = demandes;
  });
  const ReveilSon reveil([&] { ++demandes; });

  QTest::mousePress(&bouton, Qt::LeftButton);
  EXPECT_GE(demandes, 1) << "the press itself asks";
  EXPECT_TRUE(bouton.isDown()) << "the button still gets its press";
  EXPECT_EQ(clics, 0);
  const int avantRelache = demandes;
  QTest::mouseRelease(&bouton, Qt::LeftButton);
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(demandesAuClic, avantRelache) << "the release asks nothing more: it was asked at the press";

  const int avantTouche = demandes;
  QTest::keyClick(&bouton, Qt::Key_Space);
  EXPECT_GT(demandes, avantTouche) << "a key asks too";
  EXPECT_EQ(clics, 2) << "and still presses the button";
}

TEST(ReveilSon, ItStopsAskingWhenDestroyed) {
  int demandes = 0;
  QPushButton bouton("Jouer");
  bouton.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bouton));
  { const ReveilSon reveil([&] { ++demandes; }); }
  QTest::mouseClick(&bouton, Qt::LeftButton);
  EXPECT_EQ(demandes, 0);
}
