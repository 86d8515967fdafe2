#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Verrou.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The C library adds its own return trampoline flag to every handler it
// installs, SIG_DFL included: not a difference in behaviour.
constexpr int restaurateur = 0x04000000;  // SA_RESTORER

// What a wait may change in the process: the handlers of the real-time
// signals, this thread's signal mask, the signals pending for it.
struct EtatSignaux {
  std::vector<void*> gestionnaires;
  std::vector<int> drapeaux;
  sigset_t masque{}, enAttente{};

  static EtatSignaux lu() {
    EtatSignaux e;
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) {
      struct sigaction a {};
      sigaction(n, nullptr, &a);
      e.gestionnaires.push_back(reinterpret_cast<void*>(a.sa_handler));
      e.drapeaux.push_back(a.sa_flags & ~restaurateur);
    }
    pthread_sigmask(SIG_SETMASK, nullptr, &e.masque);
    sigpending(&e.enAttente);
    return e;
  }
  // The thread's own part: its mask and its pending signals.
  bool memeFil(const EtatSignaux& autre) const {
    for (int n = 1; n <= SIGRTMAX; ++n)
      if (sigismember(&masque, n) != sigismember(&autre.masque, n) ||
          sigismember(&enAttente, n) != sigismember(&autre.enAttente, n))
        return false;
    return true;
  }
  bool operator==(const EtatSignaux& autre) const {
    return memeFil(autre) && gestionnaires == autre.gestionnaires && drapeaux == autre.drapeaux;
  }
};

class Verrou : public ::testing::Test {
 protected:
  void SetUp() override {
    char modele[] = "/tmp/verrou-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    racine_ = modele;
  }
  void TearDown() override {
    for (int fd : ouverts_) close(fd);
    fs::remove_all(racine_);
  }
  int ouvre(const std::string& nom) {
    fs::create_directories(racine_ / nom);
    const int fd = open((racine_ / nom).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ouverts_.push_back(fd);
    return fd;
  }
  fs::path racine_;
  std::vector<int> ouverts_;
};

}  // namespace

TEST_F(Verrou, FreeLockTakenAtOnceAndHeld) {
  const int a = ouvre("d"), b = ouvre("d");
  EXPECT_EQ(verrouille(a, 0ms), std::nullopt);
  EXPECT_NE(flock(b, LOCK_EX | LOCK_NB), 0);  // another open of the folder is kept out
}

// Two threads time out at once on two folders held elsewhere: each gets the
// cause, and the handlers, the mask and the pending signals are as before.
TEST_F(Verrou, TimedOutWaitsOfTwoThreadsLeaveTheSignalsAsTheyWere) {
  const int tenu1 = ouvre("un"), tenu2 = ouvre("deux");
  ASSERT_EQ(flock(tenu1, LOCK_EX), 0);
  ASSERT_EQ(flock(tenu2, LOCK_EX), 0);
  const int attente1 = ouvre("un"), attente2 = ouvre("deux");
  const EtatSignaux avant = EtatSignaux::lu();
  std::optional<std::string> r1, r2;
  bool pareilDansLeFil = false;
  std::thread autre([&] {
    const EtatSignaux avantFil = EtatSignaux::lu();
    r2 = verrouille(attente2, 300ms);
    pareilDansLeFil = EtatSignaux::lu().memeFil(avantFil);  // the handlers are the other thread's business
  });
  r1 = verrouille(attente1, 200ms);
  autre.join();
  EXPECT_THAT(r1.value_or(""), testing::HasSubstr("200 ms"));
  EXPECT_THAT(r2.value_or(""), testing::HasSubstr("300 ms"));
  EXPECT_TRUE(EtatSignaux::lu() == avant);
  EXPECT_TRUE(pareilDansLeFil);
  // Once freed, the lock is had.
  close(tenu1);
  ouverts_.erase(ouverts_.begin());
  EXPECT_EQ(verrouille(attente1, 200ms), std::nullopt);
}

TEST_F(Verrou, NotALockableDescriptorGivesTheSystemsCause) {
  EXPECT_THAT(verrouille(-1, 100ms).value_or(""), testing::HasSubstr("flock"));
}
