#pragma once
// Virtual time for tests: one clock for everything. A sleep advances it by
// exactly its length; each reading of a time of day (local or UTC) moves it on
// by 1 ms, so code that waits for the clock to change always sees it change.
// Reading the monotonic clock does not move it, so figures keep exact lengths.
// The clocks and sleeps may be used from several threads at once (the sound
// output's, a background shuffle) while the test moves time on: each reading
// or move is one atomic step. The rest (messages, formats, pump) belongs to
// the test's own thread.
#include <atomic>
#include <functional>
#include <vector>

#include "Systeme.h"

class SystemeVirtuel : public Systeme {
 public:
  // Local date and time at virtual time 0; UTC equals local time unless
  // decalageLocal() moves the local clock.
  explicit SystemeVirtuel(HeureLocale depart = {2026, 3, 14, 10, 0, 0, 0});
  // The same clock from here on (taken while no other thread uses it).
  SystemeVirtuel(const SystemeVirtuel& autre);
  SystemeVirtuel& operator=(const SystemeVirtuel&) = delete;

  HeureLocale heureLocale() override;
  std::int64_t msUtcDuJour() override;
  std::chrono::nanoseconds monotone() override { return std::chrono::nanoseconds(temps_.load()); }
  void dormir(int ms) override;
  void dormirJusqua(std::chrono::nanoseconds echeance) override;
  void traiteMessages() override;
  FormatsRegionaux formats() override { return regionaux; }
  void messageSimple(const std::string& texte) override { messages.push_back(texte); }
  void boiteErreur(const std::string& texte) override { erreurs.push_back(texte); }

  // Moves time on, as if the program had been busy for that long.
  void avance(std::chrono::nanoseconds duree) { temps_ += duree.count(); }
  void avanceMs(std::int64_t ms) { avance(std::chrono::milliseconds(ms)); }
  std::int64_t maintenantMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(temps_.load())).count();
  }
  // Shifts the local time of day alone (a daylight-saving change, a clock set by hand).
  void decalageLocal(std::chrono::milliseconds decalage) { decalage_ += decalage.count(); }
  // Whether reading a time of day moves the clock on by 1 ms (on by default).
  std::atomic<bool> lectureAvance = true;

  FormatsRegionaux regionaux;
  std::vector<std::string> messages;  // simple message boxes shown
  std::vector<std::string> erreurs;   // error boxes shown
  std::function<void()> surTraiteMessages;  // what a pump of window messages runs
  int pompages = 0;                         // how many times messages were pumped

 private:
  std::int64_t lectureMs();  // one reading of the virtual time, in ms since the start
  std::int64_t departMs_;    // local start, in ms since 1970-01-01 (civil, no time zone)
  std::atomic<std::int64_t> temps_{0};    // virtual time, in ns since the start
  std::atomic<std::int64_t> decalage_{0};  // local time's shift, in ms
};

// A region's formats, as the system gives them (strftime patterns).
FormatsRegionaux formatsRegionaux(const char* date, const char* heure, const char* separateur = ".",
                                  const char* matin = "AM", const char* apres = "PM",
                                  const char* heureAmPm = "%I:%M:%S %p");
