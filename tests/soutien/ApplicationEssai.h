#pragma once
// The application object of a test or benchmark program, set up one way for
// all: the offscreen platform unless the environment names another (there is
// no display when tests are listed at build time), the offscreen platform's
// notices about what it cannot do kept quiet, and the program's own
// Application class, which shows an error escaping an event in the error box.
#include <memory>

class Application;

class ApplicationEssai {
 public:
  ApplicationEssai(int& argc, char** argv);
  ~ApplicationEssai();
  ApplicationEssai(const ApplicationEssai&) = delete;
  ApplicationEssai& operator=(const ApplicationEssai&) = delete;

 private:
  std::unique_ptr<Application> app_;
};
