// The sleep of a sounding figure and the input hold, on the real clock with
// short sleeps: the window paints meanwhile, input and close requests wait
// and then run in order, and the avalanche's pause hands them over first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AttenteQt.h"
#include "Controles.h"

namespace {
using namespace std::chrono_literals;

std::chrono::nanoseconds maintenant() { return std::chrono::steady_clock::now().time_since_epoch(); }

// Counts the paints a widget receives.
class CompteurPeintures : public QObject {
 public:
  int peintures = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++peintures;
    return false;
  }
};

class Attente : public ::testing::Test {
 protected:
  void SetUp() override {
    fenetre.resize(300, 200);
    etiquette = new Etiquette(&fenetre);
    etiquette->move(10, 10);
    for (int i = 0; i < 2; ++i) {
      boutons[i] = new QPushButton(QString("B%1").arg(i), &fenetre);
      boutons[i]->setGeometry(10 + 100 * i, 60, 80, 30);
      QObject::connect(boutons[i], &QPushButton::clicked, [this, i] { clics.push_back(i); });
    }
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  }

  QWidget fenetre;
  Etiquette* etiquette = nullptr;
  QPushButton* boutons[2] = {};
  std::vector<int> clics;
};
}  // namespace

TEST_F(Attente, TheWindowPaintsDuringTheSleep) {
  CompteurPeintures compteur;
  etiquette->installEventFilter(&compteur);
  etiquette->setText(std::string("Voici le LA"));
  const auto echeance = maintenant() + 60ms;
  dortEnPompant(echeance);
  EXPECT_GE(maintenant(), echeance);
  EXPECT_GE(compteur.peintures, 1) << "the new caption is painted while the figure sounds";
}

TEST_F(Attente, ClicksWaitForTheEndThenRunInOrder) {
  // Timers run during the sleep; the clicks they make are input.
  QTimer::singleShot(5, [this] {
    QTest::mouseClick(boutons[1], Qt::LeftButton);
    QTest::mouseClick(boutons[0], Qt::LeftButton);
  });
  {
    const Retenue retenue;  // the handler that plays
    dortEnPompant(maintenant() + 40ms);
    EXPECT_TRUE(clics.empty()) << "no click is handled while the figure sounds";
  }
  EXPECT_TRUE(clics.empty()) << "nor before the handler has returned to the loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(clics, (std::vector<int>{1, 0}));
}

TEST_F(Attente, AClickOnAButtonHiddenMeanwhileIsLost) {
  {
    const Retenue retenue;
    QTest::mouseClick(boutons[0], Qt::LeftButton);
    QTest::mouseClick(boutons[1], Qt::LeftButton);
    boutons[0]->hide();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(clics, (std::vector<int>{1}));
}

TEST_F(Attente, ACloseRequestWaitsForTheHandlerToEnd) {
  {
    const Retenue retenue;
    QTimer::singleShot(5, [this] { fenetre.windowHandle()->close(); });
    dortEnPompant(maintenant() + 30ms);
    EXPECT_TRUE(fenetre.isVisible());
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(fenetre.isVisible());
}

TEST_F(Attente, TheAvalanchePauseDeliversWhatWaitedFirst) {
  const Retenue retenue;  // the avalanche's playing
  QTest::mouseClick(boutons[1], Qt::LeftButton);
  EXPECT_TRUE(clics.empty());
  pauseEntreAccords([this] {
    EXPECT_EQ(clics, (std::vector<int>{1})) << "held input first";
    QTest::mouseClick(boutons[0], Qt::LeftButton);  // made during the pause: handled at once
    EXPECT_EQ(clics, (std::vector<int>{1, 0}));
  });
  QTest::mouseClick(boutons[1], Qt::LeftButton);  // the next chord sounds: held again
  EXPECT_EQ(clics, (std::vector<int>{1, 0}));
}

// A sleep on another thread (the first key order's shuffle waiting on the
// clock) is a plain sleep: the window's input is neither held nor released
// by it, and a click made meanwhile is handled at once.
TEST_F(Attente, ASleepOnAnotherThreadLeavesTheWindowsInputAlone) {
  std::atomic<bool> fini{false};
  std::thread autre([&] {
    dortEnPompant(maintenant() + 30ms);
    fini = true;
  });
  bool retenu = false, clique = false;
  while (!fini) {
    retenu = retenu || RetenueEntrees::instance().retient();
    if (!clique) {
      QTest::mouseClick(boutons[0], Qt::LeftButton);
      clique = true;
      EXPECT_EQ(clics, (std::vector<int>{0})) << "handled at once";
    }
    QCoreApplication::processEvents();
  }
  autre.join();
  EXPECT_FALSE(retenu);
}
