// An error escaping an event handler is shown in the error box, and the
// program goes on handling events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "EnPlace.h"
#include "Garde.h"
#include "SystemeVirtuel.h"

namespace {

// Throws on its first User event only, so the second one shows whether events are still handled
// after an error.
class Fautive : public QObject {
 public:
  int vus = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++vus;
    if (vus == 1) throw std::runtime_error("Le fichier est en lecture seule");
    return true;
  }
};

TEST(Application, ErrorEscapingAnEventIsShownAndTheLoopGoesOn) {
  SystemeVirtuel sys;
  const SystemeInstalle installe(sys);
  Fautive f;
  QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
  // Both events are already queued, so this one call reaches the second only if the first one's
  // exception is stopped before it gets out of here.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.vus, 2);
  ASSERT_EQ(sys.erreurs.size(), 1u);
  EXPECT_EQ(sys.erreurs[0], "Le fichier est en lecture seule");
}

TEST(Garde, ErrorOfAClickedHandlerIsShownAndTheButtonStillWorks) {
  SystemeVirtuel sys;
  const SystemeInstalle installe(sys);
  QPushButton b;
  int clics = 0;
  QObject::connect(&b, &QPushButton::clicked, [&] {
    // The guard sits inside the slot, so the exception ends there and does not travel through Qt's
    // own click handling.
    sousGarde([&] {
      if (++clics == 1) throw std::runtime_error("Erreur d'écriture");
    });
  });
  QTest::mouseClick(&b, Qt::LeftButton);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(clics, 2);
  EXPECT_EQ(sys.erreurs, std::vector<std::string>{"Erreur d'écriture"});
  EXPECT_FALSE(b.isDown());
}

TEST(Garde, UnknownErrorStillShowsABox) {
  SystemeVirtuel sys;
  const SystemeInstalle installe(sys);
  // An int is no std::exception and carries no text, so the test asks only for some message, not
  // for its wording.
  sousGarde([] { throw 42; });
  ASSERT_EQ(sys.erreurs.size(), 1u);
  EXPECT_FALSE(sys.erreurs[0].empty());
}

}  // namespace
