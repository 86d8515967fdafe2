// Where messages sound on the sample clock of an audio output that starts
// late, wakes its driver late, stalls, or renders ahead: the figure of a
// question (A at 0, its end at 500 ms, notes at 1300, 1800, 2300, 2800 ms) is
// heard with its rhythm. A simulated output in virtual time: the driver
// renders periods of 1024 frames at given moments, and the sample s is heard
// at its place in the stream, later by every stall of the output before it.
// The output holds two periods ahead of the ear (ALSA), or one (FluidSynth's
// PulseAudio stream).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "CalageSon.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr int frequence = 44100;
constexpr std::int64_t periode = 1024, bloc = 64;

nanoseconds ms(double v) { return nanoseconds(std::llround(v * 1e6)); }
double enMs(nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count(); }

struct Message {
  nanoseconds envoi;
  bool attaque;  // a note's start
};

// The figure of a question sent from t0 (ms): the A's start and end, then the
// starts of four notes (their ends change nothing here).
std::vector<Message> figure(double t0) {
  std::vector<Message> f;
  for (double d : {0.0, 500.0, 1300.0, 1800.0, 2300.0, 2800.0}) f.push_back({ms(t0 + d), d != 500.0});
  return f;
}

struct Sortie {
  int tampon = 2;  // periods held ahead of the ear
  // Moments of the driver's calls; call k renders samples k*1024 onwards.
  std::vector<nanoseconds> appels;
  // Stalls: (first sample rendered after it, length): later samples are heard that much later.
  std::vector<std::pair<std::int64_t, double>> arrets;

  // Every message's send time, and the moment it is heard (ms).
  std::vector<double> joue(const std::vector<Message>& envois, nanoseconds origine = {}) {
    CalageSon::Reglages r;
    r.frequence = frequence;
    r.avance = 2 * periode;
    r.tampon = ms(1000.0 * static_cast<double>(tampon * periode) / frequence);
    CalageSon c(r, origine);
    std::vector<double> entendus;
    std::size_t suivant = 0;
    for (std::size_t k = 0; k < appels.size() && suivant < envois.size(); ++k) {
      const std::int64_t rendus = static_cast<std::int64_t>(k) * periode;
      c.observe(rendus, appels[k]);
      for (std::int64_t debut = rendus; debut < rendus + periode; debut += bloc)
        while (suivant < envois.size() && envois[suivant].envoi <= appels[k] &&
               c.echeance(envois[suivant].envoi) < debut + bloc) {
          c.joue(envois[suivant].envoi, debut, appels[k], envois[suivant].attaque);
          entendus.push_back(entendu(debut));
          ++suivant;
        }
    }
    return entendus;
  }

  // Heard the buffer's length (46 ms for two periods) after the first call
  // for the first sample, in stream order.
  double entendu(std::int64_t echantillon) const {
    double t = enMs(appels.front()) + 1000.0 * static_cast<double>(tampon * periode) / frequence +
               1000.0 * static_cast<double>(echantillon) / frequence;
    for (const auto& [debut, duree] : arrets)
      if (echantillon >= debut) t += duree;
    return t;
  }
};

// Calls every period from t0 (ms), each woken late by retards[k % n] ms.
std::vector<nanoseconds> reguliers(double t0, double jusqua, const std::vector<double>& retards = {0}) {
  std::vector<nanoseconds> a;
  for (std::size_t k = 0;; ++k) {
    const double t = t0 + 1000.0 * static_cast<double>(k * periode) / frequence;
    if (t > jusqua) break;
    a.push_back(ms(t + retards[k % retards.size()]));
  }
  return a;
}

// The heard figure: the A, then 1300 ms to the first note, 500 ms between notes.
void verifieRythme(const std::vector<double>& h, double tolerance = 20) {
  ASSERT_EQ(h.size(), 6u);
  EXPECT_NEAR(h[1] - h[0], 500, tolerance) << "the A's length";
  EXPECT_NEAR(h[2] - h[0], 1300, tolerance) << "the A to the figure";
  for (int n = 3; n < 6; ++n) EXPECT_NEAR(h[n] - h[n - 1], 500, tolerance) << "gap before note " << n - 1;
}
}  // namespace

TEST(CalageSon, LateWakeUpsOfTheDriverKeepTheGrid) {
  Sortie s;
  // Woken up to 15 ms late, the next call on time again (the buffer refills).
  s.appels = reguliers(0, 6000, {0, 15, 0, 3, 9, 0, 0, 12});
  const auto h = s.joue(figure(1000));
  verifieRythme(h, 2);
  EXPECT_NEAR(h[0] - 1000, 46.4 + 46.4, 5) << "send, latency, then the buffer";
}

TEST(CalageSon, AnOutputThatStartsLateShiftsTheWholeFigure) {
  // Created at 0, the first driver call at 600 ms; the A was sent at 100 ms.
  Sortie s;
  s.appels = reguliers(600, 6000);
  const auto h = s.joue(figure(100));
  verifieRythme(h);
  EXPECT_LT(h[0], 600 + 46.4 + 25) << "the A sounds as soon as the output runs";
}

// The driver stops at `debut` (ms) and calls again `duree` ms later,
// continuing the sample count. The buffer (`periodes` periods) plays on
// meanwhile; once it has run dry, what comes after is heard that much later,
// and the driver refills it at once (as many calls in a row) before going on
// a period at a time.
Sortie avecArret(double debut, double duree, int periodes = 2) {
  Sortie s;
  s.tampon = periodes;
  s.appels = reguliers(0, debut);
  const double dernier = enMs(s.appels.back()), tampon = 1000.0 * periodes * periode / frequence;
  const double vide = debut + duree - dernier - tampon;
  s.arrets = {{static_cast<std::int64_t>(s.appels.size()) * periode, std::max(0.0, vide)}};
  if (vide > 0)
    for (int k = 1; k < periodes; ++k) s.appels.push_back(ms(debut + duree - 0.2 * k));
  for (std::size_t k = 0;; ++k) {
    const double t = debut + duree + 1000.0 * static_cast<double>(k * periode) / frequence;
    if (t > 8000) break;
    s.appels.push_back(ms(t));
  }
  return s;
}

TEST(CalageSon, ANoteThatCannotStartOnTimeShiftsTheRestOfItsFigure) {
  // The figure is sent from 1000 ms; the output stops while a note is due.
  struct Cas {
    double debut, duree;
    int tardive;  // the note (index in the figure) that comes late
  };
  for (const Cas c : {Cas{990, 550, 0}, Cas{990, 120, 0}, Cas{2270, 300, 2}, Cas{3290, 140, 4}, Cas{3290, 600, 4}}) {
    SCOPED_TRACE(testing::Message() << "stall at " << c.debut << " for " << c.duree);
    const auto h = avecArret(c.debut, c.duree).joue(figure(1000));
    ASSERT_EQ(h.size(), 6u);
    const double prevu[] = {0, 500, 1300, 1800, 2300, 2800};
    for (int n = 2; n < 6; ++n) {
      const double ecart = h[n] - h[n == 2 ? 0 : n - 1], attendu = prevu[n] - prevu[n == 2 ? 0 : n - 1];
      if (n == c.tardive)
        EXPECT_GT(ecart, attendu + 20) << "note " << n << " comes late";
      else
        EXPECT_NEAR(ecart, attendu, 20) << "note " << n << " keeps its place after the one before";
    }
  }
}

TEST(CalageSon, AStallAfterANoteWasRenderedKeepsTheFigureOnItsGrid) {
  // The A was rendered (and is heard on time); the output stops while it
  // sounds, or in the silence before the figure: the figure stays where it
  // belongs after the A.
  for (const double debut : {1060.0, 1700.0})
    for (const double duree : {25.0, 120.0, 550.0}) {
      SCOPED_TRACE(testing::Message() << "stall at " << debut << " for " << duree);
      const auto h = avecArret(debut, duree).joue(figure(1000));
      ASSERT_EQ(h.size(), 6u);
      EXPECT_NEAR(h[2] - h[0], 1300, 20);
      for (int n = 3; n < 6; ++n) EXPECT_NEAR(h[n] - h[n - 1], 500, 20) << "gap before note " << n - 1;
    }
}

TEST(CalageSon, AOnePeriodBufferThatRanDryIsFollowedAtOnce) {
  // PulseAudio's stream holds one period: a driver call 30 to 60 ms after the
  // last one (the sound server kept the write waiting) means the output ran
  // dry, and the mapping follows the drop at once. Stalls while the A
  // sounds, in the silence before the figure, while a note sounds.
  for (const double debut : {1060.0, 1700.0, 1750.0, 2500.0})
    for (const double duree : {30.0, 52.0, 80.0}) {
      SCOPED_TRACE(testing::Message() << "stall at " << debut << " for " << duree);
      verifieRythme(avecArret(debut, duree, 1).joue(figure(1000)), 5);
    }
}

TEST(CalageSon, AnOutputThatRendersAheadAtItsStartKeepsTheGrid) {
  // The first four calls come at once (the stream's buffer fills), then one
  // a period; the figure starts just after.
  Sortie s;
  for (int k = 0; k < 4; ++k) s.appels.push_back(ms(200 + 0.2 * k));
  for (std::size_t k = 4;; ++k) {
    const double t = 200 + 1000.0 * static_cast<double>((k - 3) * periode) / frequence;
    if (t > 6000) break;
    s.appels.push_back(ms(t));
  }
  // The stream is heard from its first call on: the burst was buffered.
  verifieRythme(s.joue(figure(300)), 2);
}

TEST(CalageSon, SmallDelaysKeepTheAbsoluteGridAndAFigureEndsAtALongSilence) {
  // The driver's first call comes 15 ms after the A was due: the A starts late,
  // the rest of the figure stays on its grid (shifted by nothing).
  {
    Sortie s;
    s.appels = reguliers(100 + 46.4 + 15, 6000);
    const auto h = s.joue(figure(100), ms(0));
    ASSERT_EQ(h.size(), 6u);
    EXPECT_NEAR(h[2] - h[0], 1300 - 15, 3) << "a delay under 20 ms does not move the figure";
  }
  // A late start shifts its own figure; the next one, asked after a silence
  // of more than a second, is back on the absolute grid.
  Sortie s;
  s.appels = reguliers(600, 12000);
  auto deux = figure(100);
  for (const Message m : figure(6000)) deux.push_back(m);
  const auto h = s.joue(deux);
  ASSERT_EQ(h.size(), 12u);
  EXPECT_NEAR(h[2] - h[0], 1300, 20);
  EXPECT_NEAR(h[6] - 6000, 46.4 + 46.4, 5) << "the second figure sounds at its own time";
  EXPECT_NEAR(h[8] - h[6], 1300, 2);
}
