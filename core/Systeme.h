#pragma once
// The one door to the operating system: clocks, sleep, the window's message
// pump, regional formats and message boxes. The program runs on the real
// implementation; tests install a virtual one and step time by hand.
#include <chrono>
#include <cstdint>
#include <string>

struct HeureLocale {
  int annee = 0, mois = 0, jour = 0;                 // local date
  int heure = 0, minute = 0, seconde = 0, milli = 0;  // local time of day
};

// Regional number, date and time formats, in UTF-8. The date and time
// formats use the strftime conversions of the C library's locale data (D_FMT,
// T_FMT, with %p standing for the morning or afternoon marker and %r for the
// 12-hour time format T_FMT_AMPM).
struct FormatsRegionaux {
  std::string separateurDecimal = ".";
  std::string formatDate = "%m/%d/%y";
  std::string formatHeure = "%H:%M:%S";
  std::string matin = "AM";
  std::string apresMidi = "PM";
  std::string formatHeureAmPm = "%I:%M:%S %p";
};

class Systeme {
 public:
  virtual ~Systeme() = default;

  virtual HeureLocale heureLocale() = 0;            // local date and time of day
  virtual std::int64_t msUtcDuJour() = 0;           // UTC time of day in ms, 0..86399999
  virtual std::chrono::nanoseconds monotone() = 0;  // steady clock, never goes back
  virtual void dormir(int ms) = 0;                  // blocking sleep of ms milliseconds
  virtual void dormirJusqua(std::chrono::nanoseconds echeance) = 0;  // until monotone() >= echeance
  virtual void traiteMessages() = 0;                // let every pending window message run
  virtual FormatsRegionaux formats() = 0;
  virtual void messageSimple(const std::string& texte) = 0;  // text and one OK button, modal
  virtual void boiteErreur(const std::string& texte) = 0;    // error icon, one OK button, modal
};

// The implementation in force for the whole program (the real one unless a
// test or the window installed another).
Systeme& systeme();
void installeSysteme(Systeme& s);
