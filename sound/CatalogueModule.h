#pragma once
// The sound module's entry in the program's list of back ends (CatalogueModule.cpp).
#include <memory>
#include <string>
#include <thread>

#include "Instrument.h"

// Where the program looks for its sound module: <library folder>/tonalites/
// tonalites-son.so, from the parent of the running executable's folder; ""
// when that is unknown.
std::string cheminModule();

// The entry that loads the module at `chemin` when first asked whether a
// device is there, then tries the module's own back ends in order. A module
// that does not load is said to the thread's Diagnostic, and is no device.
std::unique_ptr<Peripherique> peripheriqueModule(std::string chemin);

// Loads the sound module on a thread of its own, from the very start of the
// program, before anything else needs it: the libraries it brings (some forty)
// then load while the application object is made, and the output's worker
// finds the module already there. Loading runs no code of the module's own
// and reads neither the locale nor the environment; a module that does not
// load is said later, by the worker's own attempt.
class ModuleSonEnAvance {
 public:
  ModuleSonEnAvance();
  ~ModuleSonEnAvance();  // waits for the load (long done by then)
  ModuleSonEnAvance(const ModuleSonEnAvance&) = delete;
  ModuleSonEnAvance& operator=(const ModuleSonEnAvance&) = delete;

 private:
  std::thread fil_;
};
