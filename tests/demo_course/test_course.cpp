// A data race on purpose, kept out of the suite: the clock of a test advanced
// by the test while a worker reads it, both through a plain field, as the test
// support's virtual clock once was. Built only with -DTONALITES_DEMO_COURSE=ON;
// the thread-sanitized run must fail on it (bash scripts/test.sh --tsan shows
// how it is run).
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {
struct HorlogeNaive {
  std::int64_t ms = 0;  // no lock, no atomic: the fault shown here
};
}  // namespace

TEST(Course, AClockAdvancedWhileAWorkerReadsIt) {
  HorlogeNaive h;
  std::int64_t vu = 0;
  std::thread lecteur([&] {
    for (int k = 0; k < 1000; ++k) vu = h.ms;
  });
  for (int k = 0; k < 1000; ++k) ++h.ms;
  lecteur.join();
  EXPECT_LE(vu, h.ms);
}
