#pragma once
// The operating system with the window toolkit: real message boxes and the
// message pump. Needs a QApplication.
#include "SystemeReel.h"

class SystemeQt : public SystemeReel {
 public:
  // Sleeps keep the window painting, user input held (AttenteQt.h).
  void dormir(int ms) override;
  void dormirJusqua(std::chrono::nanoseconds echeance) override;
  void traiteMessages() override;
  void messageSimple(const std::string& texte) override;
  void boiteErreur(const std::string& texte) override;
};
