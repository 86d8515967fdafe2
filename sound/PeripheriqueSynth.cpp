/*
 * Tests for the synthesiser by really creating one, once; the first ouvre hands out that instance,
 * and later calls create a new one.
 */
#include "PeripheriqueSynth.h"

#include <utility>

#include "SynthFluide.h"

PeripheriqueSynth::PeripheriqueSynth(ReglagesSynth r) : reglages_(std::move(r)) {}

PeripheriqueSynth::~PeripheriqueSynth() = default;

namespace {
// The owner's clock, read by the output's threads.
ReglagesSynth avecServices(ReglagesSynth r, const ContexteSon& c) {
  if (c.services.horloge) r.horloge = c.services.horloge;
  return r;
}
}  // namespace

bool PeripheriqueSynth::present(const ContexteSon& c) {
  if (!essaye_) {
    essaye_ = true;
    pret_ = SynthFluide::cree(avecServices(reglages_, c), c.diag);
    trouve_ = pret_ != nullptr;
  }
  // Still the first answer after ouvre has moved pret_ out, which is why trouve_ is kept apart.
  return trouve_;
}

std::unique_ptr<Instrument> PeripheriqueSynth::ouvre(const ContexteSon& c) {
  if (pret_) return std::move(pret_);
  return SynthFluide::cree(avecServices(reglages_, c), c.diag);
}
