// SIGTERM, SIGHUP and SIGINT reach the program as an ordinary event of its loop.
#include <gtest/gtest.h>

#include <QTest>
#include <csignal>

#include "ArretSignal.h"

namespace {

bool gestionnaireParDefaut(int numero) {
  struct sigaction sa {};
  sigaction(numero, nullptr, &sa);
  return sa.sa_handler == SIG_DFL;
}

TEST(ArretSurSignal, EachSignalRunsTheActionFromTheLoop) {
  for (int numero : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(numero);
    int actions = 0;
    {
      ArretSurSignal arret([&] { ++actions; });
      EXPECT_FALSE(gestionnaireParDefaut(numero));
      std::raise(numero);
      EXPECT_EQ(actions, 0);  // nothing runs inside the signal handler
      EXPECT_TRUE(QTest::qWaitFor([&] { return actions > 0; }, 2000));
      EXPECT_TRUE(arret.recu());
    }
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(gestionnaireParDefaut(numero));
  }
}

}  // namespace
