#pragma once
// The operating system as it is: the real clocks, sleeps and the user's
// regional settings. Message boxes and the message pump need the window
// toolkit; the window installs a subclass that provides them.
#include "Systeme.h"

class SystemeReel : public Systeme {
 public:
  HeureLocale heureLocale() override;
  std::int64_t msUtcDuJour() override;
  std::chrono::nanoseconds monotone() override;
  void dormir(int ms) override;
  void dormirJusqua(std::chrono::nanoseconds echeance) override;
  void traiteMessages() override {}
  FormatsRegionaux formats() override;
  void messageSimple(const std::string& texte) override;
  void boiteErreur(const std::string& texte) override;
};

// The regional formats of the locale the environment names (LC_ALL,
// LC_NUMERIC, LC_TIME, LANG), read without changing the process locale.
FormatsRegionaux formatsDuLocale();
