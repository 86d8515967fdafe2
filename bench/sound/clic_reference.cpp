// The benchmarks' reference click: a sound whose instant at the sink is
// known, to calibrate how a recording of the sink's monitor places sounds on
// the clock. Opens a playback stream on the sound server (PulseAudio, or
// PipeWire's PulseAudio server), plays silence until the stream runs, then
// writes a 440 Hz burst right after what is queued. The burst's first sample
// is heard when everything queued before it has played. Each of 20 readings
// of the server's latency during the last 200 ms of silence (the clock read
// around it) says when the last sample written so far will be heard, hence
// the burst, that many samples later; the servers' readings wander by a few
// ms with the phase of their period, so the median is taken. Prints one line:
//   INSTANT_NS LATENCY_US SPREAD_US
// INSTANT_NS: when the burst's first sample reaches the sink, on
// CLOCK_REALTIME (the clock of `date +%s%N` and of injecte_x, which times
// the benchmark's clicks); LATENCY_US: the median latency read; SPREAD_US:
// how far apart the readings put the instant (its uncertainty).
// Usage: clic_reference [SINK]
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {
constexpr int frequence = 44100;
// The stream's target: wide enough that no preemption of this program
// empties it between the reading and the write (which would hear the burst
// late), the burst's place being set by what is queued, not by this margin.
constexpr int cibleMs = 50;

long long maintenant() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct FermeFlux {
  void operator()(pa_simple* s) const { pa_simple_free(s); }
};

bool ecrit(pa_simple* s, const std::vector<float>& son) {
  int erreur = 0;
  if (pa_simple_write(s, son.data(), son.size() * sizeof(float), &erreur) < 0) {
    std::fprintf(stderr, "clic_reference: %s\n", pa_strerror(erreur));
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, frequence, 1};
  pa_buffer_attr tampon{};
  tampon.maxlength = static_cast<uint32_t>(-1);
  tampon.tlength = static_cast<uint32_t>(frequence * cibleMs / 1000 * sizeof(float));
  tampon.prebuf = static_cast<uint32_t>(-1);
  tampon.minreq = static_cast<uint32_t>(-1);
  int erreur = 0;
  const std::unique_ptr<pa_simple, FermeFlux> flux(pa_simple_new(nullptr, "clic_reference", PA_STREAM_PLAYBACK,
                                                                 argc > 1 ? argv[1] : nullptr, "clic de référence",
                                                                 &format, nullptr, &tampon, &erreur));
  if (!flux) {
    std::fprintf(stderr, "clic_reference: %s\n", pa_strerror(erreur));
    return 1;
  }
  const std::vector<float> silence(frequence / 100, 0.0f);  // 10 ms
  std::vector<float> salve(frequence / 10);                 // 100 ms at 440 Hz, from its first sample
  for (std::size_t k = 0; k < salve.size(); ++k)
    salve[k] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(k) / frequence));
  // 100 ms of silence for the stream to start, then 200 ms read as it plays.
  std::vector<long long> instants;  // ns, the burst's first sample heard, by each reading
  std::vector<pa_usec_t> latences;
  const long long duree = 1'000'000'000LL * static_cast<long long>(silence.size()) / frequence;
  for (int k = 0; k < 30; ++k) {
    if (!ecrit(flux.get(), silence)) return 1;
    if (k < 10) continue;
    const long long avant = maintenant();
    const pa_usec_t latence = pa_simple_get_latency(flux.get(), &erreur);
    const long long apres = maintenant();
    if (latence == static_cast<pa_usec_t>(-1)) {
      std::fprintf(stderr, "clic_reference: %s\n", pa_strerror(erreur));
      return 1;
    }
    // What remains to write before the burst: the chunks after this one.
    instants.push_back(avant + (apres - avant) / 2 + static_cast<long long>(latence) * 1000 + (29 - k) * duree);
    latences.push_back(latence);
  }
  if (!ecrit(flux.get(), salve)) return 1;
  for (int k = 0; k < 20; ++k)
    if (!ecrit(flux.get(), silence)) return 1;
  if (pa_simple_drain(flux.get(), &erreur) < 0) {
    std::fprintf(stderr, "clic_reference: %s\n", pa_strerror(erreur));
    return 1;
  }
  std::sort(instants.begin(), instants.end());
  std::sort(latences.begin(), latences.end());
  std::printf("%lld %llu %lld\n", instants[instants.size() / 2],
              static_cast<unsigned long long>(latences[latences.size() / 2]),
              (instants.back() - instants.front()) / 1000);
  return 0;
}
