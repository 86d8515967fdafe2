#pragma once
// The sound module's entry in the program's list of back ends (CatalogueModule.cpp).
#include <memory>
#include <string>

#include "Instrument.h"

// Where the program looks for its sound module: <library folder>/tonalites/
// tonalites-son.so, from the parent of the running executable's folder; ""
// when that is unknown.
std::string cheminModule();

// The entry that loads the module at `chemin` when first asked whether a
// device is there, then tries the module's own back ends in order. A module
// that does not load is said to the thread's Diagnostic, and is no device.
std::unique_ptr<Peripherique> peripheriqueModule(std::string chemin);
