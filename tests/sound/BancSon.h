#pragma once
// What the sound tests share: virtual time, the recording output, Midi
// created on it, and a clock whose seeds can be chosen.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

#include "Audition.h"
#include "DemandeFin.h"
#include "EnregistreurMidi.h"
#include "Peripheriques.h"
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

class BancSon : public ::testing::Test {
 protected:
  void SetUp() override {
    installeSysteme(sys);
    annuleDemandeFin();
    enr = &utiliseEnregistreur();
  }
  void TearDown() override {
    fermeMidi();
    retablitPeripheriques();
  }
  // Midi on the recorder, opening messages forgotten; time starts at 0 after it.
  void ouvre() {
    creeMidi();
    enr->messages.clear();
    depart = sys.maintenantMs();
  }
  std::int64_t ms(const MessageMidi& m) const { return m.ms - depart; }

  SystemeGraines sys;
  EnregistreurMidi* enr = nullptr;
  std::int64_t depart = 0;
};

// A seed for which the two draws below n after it are a and b.
inline std::int64_t graineDonnant(int a, int b, std::int32_t n = 18) {
  for (std::uint32_t g = 0;; ++g) {
    std::uint32_t s = g * 134775813u + 1u;
    const auto x = static_cast<int>((static_cast<std::uint64_t>(s) * static_cast<std::uint32_t>(n)) >> 32);
    s = s * 134775813u + 1u;
    const auto y = static_cast<int>((static_cast<std::uint64_t>(s) * static_cast<std::uint32_t>(n)) >> 32);
    if (x == a && y == b) return g;
  }
}
