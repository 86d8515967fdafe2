#pragma once
// The operating system with the window toolkit: real message boxes and the
// message pump. Needs a QApplication.
#include <functional>

#include "SystemeReel.h"

class SystemeQt : public SystemeReel {
 public:
  // `fenetreFermee` tells whether the main window has been closed: the
  // avalanche's pause then asks the program to end. `avantBoite` runs before
  // each message box is made (the program gives the application its icon
  // there, for a box shown before the window).
  explicit SystemeQt(std::function<bool()> fenetreFermee = {}, std::function<void()> avantBoite = {});

  // Sleeps keep the window painting, user input held (AttenteQt.h).
  void dormir(int ms) override;
  void dormirJusqua(std::chrono::nanoseconds echeance) override;
  void traiteMessages() override;
  void messageSimple(const std::string& texte) override;
  void boiteErreur(const std::string& texte) override;

 private:
  std::function<bool()> fenetreFermee_;
  std::function<void()> avantBoite_;
};
