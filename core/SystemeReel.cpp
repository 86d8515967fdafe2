#include "SystemeReel.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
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
// Text in the locale's character set, as UTF-8. Texts that cannot be
// converted come back unchanged (ASCII in every locale that matters).
std::string versUtf8(std::string texte, const std::string& jeu) {
  const bool ascii = std::all_of(texte.begin(), texte.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || jeu == "UTF-8" || jeu.empty()) return texte;
  const iconv_t cd = iconv_open("UTF-8", jeu.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return texte;
  std::string sortie(texte.size() * 4, '\0');
  char* entree = texte.data();
  std::size_t resteEntree = texte.size();
  char* pos = sortie.data();
  std::size_t resteSortie = sortie.size();
  const auto r = iconv(cd, &entree, &resteEntree, &pos, &resteSortie);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return texte;
  sortie.resize(sortie.size() - resteSortie);
  return sortie;
}

// A locale handle for one category as the environment names it, or C.
class LocaleCategorie {
 public:
  // jeu: the item that names the category's own character set.
  LocaleCategorie(int masque, nl_item jeu) : loc_(newlocale(masque, "", static_cast<locale_t>(0))), jeu_(jeu) {
    if (loc_ == static_cast<locale_t>(0)) loc_ = newlocale(masque, "C", static_cast<locale_t>(0));
  }
  ~LocaleCategorie() {
    if (loc_ != static_cast<locale_t>(0)) freelocale(loc_);
  }
  LocaleCategorie(const LocaleCategorie&) = delete;
  LocaleCategorie& operator=(const LocaleCategorie&) = delete;
  // One item of the locale's data, in UTF-8 whatever the locale's own charset.
  std::string lit(nl_item item) const {
    if (loc_ == static_cast<locale_t>(0)) return {};
    const char* v = nl_langinfo_l(item, loc_);
    if (v == nullptr) return {};
    const char* jeu = nl_langinfo_l(jeu_, loc_);
    return versUtf8(v, jeu != nullptr ? jeu : "");
  }

 private:
  locale_t loc_;
  nl_item jeu_;
};
}  // namespace

FormatsRegionaux formatsDuLocale() {
  // Handles of their own, taken from the environment: the process locale,
  // which the window toolkit sets, plays no part.
  FormatsRegionaux f;
  const LocaleCategorie nombres(LC_NUMERIC_MASK, _NL_NUMERIC_CODESET);
  const LocaleCategorie temps(LC_TIME_MASK, _NL_TIME_CODESET);
  if (auto sep = nombres.lit(RADIXCHAR); !sep.empty()) f.separateurDecimal = sep;
  if (auto d = temps.lit(D_FMT); !d.empty()) f.formatDate = d;
  if (auto t = temps.lit(T_FMT); !t.empty()) f.formatHeure = t;
  if (auto ampm = temps.lit(T_FMT_AMPM); !ampm.empty()) f.formatHeureAmPm = ampm;
  f.matin = temps.lit(AM_STR);
  f.apresMidi = temps.lit(PM_STR);
  // A 12-hour time format without its marker: the locale's 12-hour format
  // names where the marker goes.
  if (f.formatHeure.find("%p") == std::string::npos && f.formatHeure.find("%r") == std::string::npos &&
      f.formatHeure.find("%I") != std::string::npos)
    f.formatHeure = f.formatHeureAmPm;
  return f;
}
