// The application object for a test binary: the offscreen platform unless
// the environment names another, created once before the first test.
#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#include "Application.h"

namespace {
struct PlateformeHorsEcran {
  PlateformeHorsEcran() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
} plateforme;

class EnvironnementQt : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char nom[] = "tests";
    static char* argv[] = {nom, nullptr};
    app_ = std::make_unique<Application>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<Application> app_;
};

[[maybe_unused]] testing::Environment* const enregistre = testing::AddGlobalTestEnvironment(new EnvironnementQt);
}  // namespace
