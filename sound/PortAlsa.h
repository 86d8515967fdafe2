#pragma once
// An external instrument: the first ALSA sequencer output port that is not
// "Midi Through", reached through RtMidi with the ALSA API.
#include <memory>

#include "Instrument.h"

class RtMidiOut;

class PeripheriquePortAlsa : public Peripherique {
 public:
  PeripheriquePortAlsa();
  ~PeripheriquePortAlsa() override;
  const char* nom() const override { return "port ALSA"; }
  bool present(const ContexteSon& c) override;
  std::unique_ptr<Instrument> ouvre(const ContexteSon& c) override;

 private:
  std::unique_ptr<RtMidiOut> pret_;
  bool essaye_ = false;
  bool trouve_ = false;
};
