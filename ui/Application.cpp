/*
 * Passes every event through sousGarde and requests the program's end before Qt handles a Quit; a
 * delivery cut short by an error returns false.
 */
#include "Application.h"

#include <QEvent>

#include "DemandeFin.h"
#include "Garde.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* destinataire, QEvent* evenement) {
  bool traite = false;
  sousGarde([&] { traite = QApplication::notify(destinataire, evenement); });
  return traite;
}

bool Application::event(QEvent* evenement) {
  if (evenement->type() == QEvent::Quit) demandeFin();
  return QApplication::event(evenement);
}
