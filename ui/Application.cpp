#include "Application.h"

#include "Garde.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* destinataire, QEvent* evenement) {
  bool traite = false;
  sousGarde([&] { traite = QApplication::notify(destinataire, evenement); });
  return traite;
}
