#pragma once
// What the sound output needs from the world, handed in by its owner (main,
// or a test): a clock safe to read from any thread, the same as the GUI
// thread's that times the messages, and a sink for stderr lines. The output's
// worker, the synthesiser's loader and its audio thread use only these.
#include <chrono>
#include <functional>
#include <string>

class Diagnostic;

struct ServicesSortie {
  std::function<std::chrono::nanoseconds()> horloge;
  std::function<void(const std::string&)> journal;
};
// The steady clock (the program's systeme().monotone()) and journal()
// (Journal.h): nothing that can die.
ServicesSortie servicesDuProgramme();

// What a back end of the list is tried with: where its failed steps go, and
// the services its threads use.
struct ContexteSon {
  Diagnostic& diag;
  const ServicesSortie& services;
};
