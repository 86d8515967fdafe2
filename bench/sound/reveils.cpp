// The machine's own stalls, the floor under every timing figure of the sound
// benchmarks: a thread at real-time priority (when the machine grants it)
// wakes on absolute deadlines every PERIOD µs for SECONDS seconds and counts
// how late each wake-up comes. Nothing else of the program runs: what is left
// is the kernel and the hypervisor holding a processor. Run it on a quiet
// machine, one copy per processor to see both (`&`), or beside the load a
// benchmark applies.
// Prints the policy it got, a histogram of the lateness, the worst wake-ups
// with when they came, and how many stalls (5 ms or more) there were, in how
// many episodes a minute.
// Usage: bench_reveils [SECONDS [PERIOD_US [CPU]]]   (60 s, 1000 µs, any processor)
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
using Ns = std::int64_t;
constexpr Ns parMs = 1'000'000;

Ns maintenant() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<Ns>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void dorsJusqua(Ns quand) {
  const timespec t{static_cast<time_t>(quand / 1'000'000'000), static_cast<long>(quand % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

// SCHED_FIFO at the priority sound servers take (RTKit grants them 20), or
// the plain policy when refused; in words.
const char* prendsLaPriorite() {
  sched_param p{};
  p.sched_priority = 20;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0 ? "SCHED_FIFO 20"
                                                                     : "the plain policy (real-time refused)";
}

// The load average's three figures.
std::string chargeMachine() {
  std::ifstream f("/proc/loadavg");
  std::string un, cinq, quinze;
  f >> un >> cinq >> quinze;
  return un + " " + cinq + " " + quinze;
}

struct Retard {
  Ns quand;   // since the start
  Ns retard;  // after its deadline
};
}  // namespace

int main(int argc, char** argv) {
  const double secondes = argc > 1 ? std::atof(argv[1]) : 60;
  const Ns periode = (argc > 2 ? std::atoll(argv[2]) : 1000) * 1000;
  if (secondes <= 0 || periode <= 0) {
    std::fprintf(stderr, "usage: bench_reveils [SECONDS [PERIOD_US [CPU]]]\n");
    return 2;
  }
  if (argc > 3) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(std::atoi(argv[3]), &cpus);
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) std::perror("sched_setaffinity");
  }
  const char* politique = prendsLaPriorite();
  const auto n = static_cast<std::size_t>(secondes * 1e9 / static_cast<double>(periode));
  std::vector<Retard> retards;
  retards.reserve(n);
  const Ns debut = maintenant();
  Ns echeance = debut;
  for (std::size_t k = 0; k < n; ++k) {
    echeance += periode;
    dorsJusqua(echeance);
    const Ns t = maintenant();
    retards.push_back({t - debut, t - echeance});
    // After a stall, the next deadline is the next one still ahead: a stall
    // counts once, not once per period it covered.
    while (echeance + periode < t) echeance += periode;
  }
  std::printf("%zu wake-ups every %lld us over %.0f s, %s, load %s\n", retards.size(),
              static_cast<long long>(periode / 1000), secondes, politique, chargeMachine().c_str());
  // The histogram: how many wake-ups came later than each bound and before the next.
  const Ns bornes[] = {0, parMs / 10, parMs / 2, parMs, 2 * parMs, 5 * parMs, 10 * parMs, 20 * parMs, 50 * parMs};
  std::printf("lateness           wake-ups\n");
  for (std::size_t b = 0; b < std::size(bornes); ++b) {
    const Ns haut = b + 1 < std::size(bornes) ? bornes[b + 1] : INT64_MAX;
    const auto dans = std::count_if(retards.begin(), retards.end(),
                                    [&](const Retard& r) { return r.retard >= bornes[b] && r.retard < haut; });
    if (haut == INT64_MAX)
      std::printf("%5.1f ms and more  %9ld\n", static_cast<double>(bornes[b]) / parMs, static_cast<long>(dans));
    else
      std::printf("%5.1f to %5.1f ms %9ld\n", static_cast<double>(bornes[b]) / parMs, static_cast<double>(haut) / parMs,
                  static_cast<long>(dans));
  }
  std::vector<Retard> pires = retards;
  std::sort(pires.begin(), pires.end(), [](const Retard& a, const Retard& b) { return a.retard > b.retard; });
  std::sort(retards.begin(), retards.end(), [](const Retard& a, const Retard& b) { return a.retard < b.retard; });
  const auto quantile = [&](double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(retards.size()));
    return static_cast<double>(retards[std::min(retards.size() - 1, k)].retard) / parMs;
  };
  std::printf("median %.3f ms, 99.9th %.3f ms, worst %.3f ms\n", quantile(0.5), quantile(0.999), quantile(1.0));
  std::printf("worst wake-ups (ms late, at s):");
  for (std::size_t k = 0; k < std::min<std::size_t>(10, pires.size()); ++k)
    std::printf(" %.1f@%.1f", static_cast<double>(pires[k].retard) / parMs, static_cast<double>(pires[k].quand) / 1e9);
  // Stalls of 5 ms or more, and the episodes they come in: stalls less than
  // 200 ms apart are one episode (the machine held for a while, several
  // wake-ups late in a row).
  std::vector<Ns> calages;
  for (const auto& r : pires)
    if (r.retard >= 5 * parMs) calages.push_back(r.quand);
  std::sort(calages.begin(), calages.end());
  long episodes = 0;
  for (std::size_t k = 0; k < calages.size(); ++k) episodes += k == 0 || calages[k] - calages[k - 1] >= 200 * parMs ? 1 : 0;
  std::printf("\nstalls of 5 ms or more: %zu in %ld episodes, %.1f episodes a minute\n", calages.size(), episodes,
              static_cast<double>(episodes) * 60 / secondes);
  return 0;
}
