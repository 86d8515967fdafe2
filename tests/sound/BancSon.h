#pragma once
// What the sound tests share: virtual time, the recording output, Midi
// created on it, and a clock whose seeds can be chosen.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

#include "Audition.h"
#include "DemandeFin.h"
#include "EnregistreurMidi.h"
#include "EnPlace.h"
#include "FilSortie.h"
#include "Journal.h"
#include "Graines.h"
#include "SystemeVirtuel.h"
#include "Umidi.h"

// Virtual time whose UTC readings (the seeds of the random draw) can be
// scripted and are all kept.
class SystemeGraines : public SystemeVirtuel {
 public:
  std::int64_t msUtcDuJour() override {
    std::int64_t v;
    if (!graines.empty()) {
      v = graines.front();
      graines.pop_front();
    } else {
      v = SystemeVirtuel::msUtcDuJour();
    }
    lues.push_back(v);
    return v;
  }
  std::deque<std::int64_t> graines;  // next values to return, then the virtual clock
  std::vector<std::int64_t> lues;    // every value returned
};

// Sleeps that wake 3 ms late, as a loaded machine does, or that are cut
// short by an exception.
class SystemeEnRetard : public SystemeGraines {
 public:
  void dormirJusqua(std::chrono::nanoseconds echeance) override {
    SystemeVirtuel::dormirJusqua(echeance + std::chrono::milliseconds(3));
    if (echoue) throw std::runtime_error("interrupted");
  }
  bool echoue = false;
};

// Each test on its own virtual clock and recorder, no end requested; Midi is
// closed and everything put back as the fixture goes, whatever happened.
class BancSon : public ::testing::Test {
 protected:
  // Midi on the recorder, opening messages forgotten; time starts at 0 after it.
  void ouvre() {
    creeMidi(&sortie);
    enr->messages.clear();
    depart = sys.maintenantMs();
  }
  std::int64_t ms(const MessageMidi& m) const { return m.ms - depart; }

  SystemeGraines sys;
  const SystemeInstalle systemeInstalle{sys};
  const FinNonDemandee finNonDemandee;
  // The output's life on a virtual clock (sys's, unless a test hands it
  // another); it outlives Midi, closed as the recorder goes.
  std::atomic<Systeme*> horlogeSortie{&sys};
  FilSortie sortie{
      ServicesSortie{[this] { return horlogeSortie.load()->monotone(); }, [](const std::string& l) { journal(l); }}};
  EnregistreurEnPlace enregistreur;
  EnregistreurMidi* enr = &*enregistreur;
  std::int64_t depart = 0;
};
