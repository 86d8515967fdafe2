// main of every test program that runs real widgets: the application object
// first, then the tests. Death tests start a fresh process (threadsafe), as a
// fork of a process with a running toolkit is not safe.
#include <gtest/gtest.h>

#include "ApplicationEssai.h"

int main(int argc, char** argv) {
  const ApplicationEssai app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
