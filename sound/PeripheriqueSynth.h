#pragma once
#include <memory>

#include "Peripheriques.h"
#include "ReglagesSynth.h"

class SynthFluide;

// The embedded synthesiser as an entry of the list of outputs: a device when
// its soundfont loads and an audio output opens.
class PeripheriqueSynth : public Peripherique {
 public:
  explicit PeripheriqueSynth(ReglagesSynth r);
  ~PeripheriqueSynth() override;
  const char* nom() const override { return "synthétiseur intégré"; }
  bool present(const ContexteSon& c) override;
  std::unique_ptr<Instrument> ouvre(const ContexteSon& c) override;

 private:
  ReglagesSynth reglages_;
  std::unique_ptr<SynthFluide> pret_;
  bool essaye_ = false;
  bool trouve_ = false;
};
