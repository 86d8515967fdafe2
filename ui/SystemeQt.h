#pragma once
// The operating system with the window toolkit: real message boxes and the
// message pump. Needs a QApplication.
#include <functional>

#include "SystemeReel.h"

class SystemeQt : public SystemeReel {
 public:
  // `fenetreFermee` tells whether the main window has been closed: the
  // avalanche's pause then asks the program to end.
  explicit SystemeQt(std::function<bool()> fenetreFermee = {});

  // Sleeps keep the window painting, user input held (AttenteQt.h).
  void dormir(int ms) override;
  void dormirJusqua(std::chrono::nanoseconds echeance) override;
  void traiteMessages() override;
  void messageSimple(const std::string& texte) override;
  void boiteErreur(const std::string& texte) override;

 private:
  std::function<bool()> fenetreFermee_;
};
