#include "SystemeReel.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <ctime>
#include <thread>

HeureLocale SystemeReel::heureLocale() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec,
          static_cast<int>(ts.tv_nsec / 1'000'000)};
}

std::int64_t SystemeReel::msUtcDuJour() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return (static_cast<std::int64_t>(ts.tv_sec) % 86400) * 1000 + ts.tv_nsec / 1'000'000;
}

std::chrono::nanoseconds SystemeReel::monotone() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

void SystemeReel::dormir(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemeReel::dormirJusqua(std::chrono::nanoseconds echeance) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(echeance)));
}

FormatsRegionaux SystemeReel::formats() { return formatsDuLocale(); }

void SystemeReel::messageSimple(const std::string& texte) { std::fprintf(stderr, "%s\n", texte.c_str()); }

void SystemeReel::boiteErreur(const std::string& texte) { std::fprintf(stderr, "%s\n", texte.c_str()); }

namespace {
// A locale handle for one category as the environment names it, or C.
class LocaleCategorie {
 public:
  explicit LocaleCategorie(int masque) : loc_(newlocale(masque, "", static_cast<locale_t>(0))) {
    if (loc_ == static_cast<locale_t>(0)) loc_ = newlocale(masque, "C", static_cast<locale_t>(0));
  }
  ~LocaleCategorie() {
    if (loc_ != static_cast<locale_t>(0)) freelocale(loc_);
  }
  LocaleCategorie(const LocaleCategorie&) = delete;
  LocaleCategorie& operator=(const LocaleCategorie&) = delete;
  std::string lit(nl_item item) const {
    if (loc_ == static_cast<locale_t>(0)) return {};
    const char* v = nl_langinfo_l(item, loc_);
    return v != nullptr ? v : "";
  }

 private:
  locale_t loc_;
};
}  // namespace

FormatsRegionaux formatsDuLocale() {
  FormatsRegionaux f;
  const LocaleCategorie nombres(LC_NUMERIC_MASK);
  const LocaleCategorie temps(LC_TIME_MASK);
  if (auto sep = nombres.lit(RADIXCHAR); !sep.empty()) f.separateurDecimal = sep;
  if (auto d = temps.lit(D_FMT); !d.empty()) f.formatDate = d;
  if (auto t = temps.lit(T_FMT); !t.empty()) f.formatHeure = t;
  f.matin = temps.lit(AM_STR);
  f.apresMidi = temps.lit(PM_STR);
  // A locale whose time format has no seconds or no marker but a 12-hour
  // variant gives the variant when it names the marker (for example "%r").
  if (f.formatHeure.find("%p") == std::string::npos && f.formatHeure.find("%r") == std::string::npos) {
    const auto ampm = temps.lit(T_FMT_AMPM);
    if (!ampm.empty() && f.formatHeure.find("%I") != std::string::npos) f.formatHeure = ampm;
  }
  return f;
}
