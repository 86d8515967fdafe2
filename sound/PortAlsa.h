#pragma once
// An external instrument: the first ALSA sequencer output port that is not
// "Midi Through", opened by the sequencer port's module (ModuleSequenceur.h),
// which is loaded when this back end is first tried.
#include <memory>

#include "Instrument.h"

class PeripheriquePortAlsa : public Peripherique {
 public:
  PeripheriquePortAlsa();
  ~PeripheriquePortAlsa() override;
  const char* nom() const override { return "port ALSA"; }
  bool present(const ContexteSon& c) override;
  std::unique_ptr<Instrument> ouvre(const ContexteSon& c) override;

 private:
  std::unique_ptr<Instrument> pret_;
  bool essaye_ = false;
  bool trouve_ = false;
};
