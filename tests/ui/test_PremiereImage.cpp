// What the window's first frame does not need waits for it: the call queued
// behind the window's first paint, once, or made on the way out when the
// window never painted; the synthesiser's loader held until then.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

#include "Portillon.h"
#include "PremiereImage.h"

namespace {

// A child that notes its paints: the window's children are painted after it.
class Enfant : public QWidget {
 public:
  using QWidget::QWidget;
  int peint = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++peint; }
};

// Turns the event loop until `fait` or a bounded number of passes (no sleep).
template <class F>
bool jusqua(F fait) {
  for (int i = 0; i < 1000 && !fait(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return fait();
}

TEST(PremiereImage, CalledOnceBehindTheFirstPaintOfTheWindowAndItsChildren) {
  QWidget fenetre;
  fenetre.resize(200, 100);
  auto* enfant = new Enfant(&fenetre);
  enfant->setGeometry(10, 10, 50, 20);
  int appels = 0, peintAvant = -1;
  ApresPremiereImage apres(fenetre, [&] {
    ++appels;
    peintAvant = enfant->peint;
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(appels, 0) << "called before the window was shown";

  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre, 2000));
  ASSERT_TRUE(jusqua([&] { return appels > 0; }));
  EXPECT_EQ(appels, 1);
  EXPECT_GE(peintAvant, 1) << "called before the first frame was complete";

  fenetre.repaint();
  enfant->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(appels, 1) << "called again at a later paint";
}

TEST(PremiereImage, CalledOnTheWayOutWhenTheWindowNeverPainted) {
  QWidget fenetre;
  int appels = 0;
  {
    ApresPremiereImage apres(fenetre, [&] { ++appels; });
    QCoreApplication::processEvents();
    EXPECT_EQ(appels, 0);
  }
  EXPECT_EQ(appels, 1);
}

// The program's pairing: the loader held from before the window until its first frame.
TEST(PremiereImage, TheLoaderHeldUntilTheFirstFrameGoesOnThen) {
  retiensChargements();
  std::atomic<bool> parti{false};
  std::thread chargeur([&] {
    attendChargements(std::chrono::seconds(60));  // far past the test's own time limit
    parti = true;
  });
  QWidget fenetre;
  fenetre.resize(100, 50);
  bool libere = false;
  {
    ApresPremiereImage apres(fenetre, [&] {
      libereChargements();
      libere = true;
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(parti.load()) << "the loader went on before the window was shown";
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre, 2000));
    ASSERT_TRUE(jusqua([&] { return libere; }));
  }
  chargeur.join();  // at once: released by the first frame, not by the 60 s bound
  EXPECT_TRUE(parti.load());
}

}  // namespace
