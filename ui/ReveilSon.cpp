/*
 * An event filter on the application object turns pointer entries, key presses and button presses
 * into calls of one callback.
 */
#include "ReveilSon.h"

#include <QCoreApplication>
#include <QEvent>

#include "FilSortie.h"

ReveilSon::ReveilSon(FilSortie& sortie) : ReveilSon([&sortie] { sortie.bientot(); }) {}

ReveilSon::ReveilSon(std::function<void()> bientot) : bientot_(std::move(bientot)) {
  // Needs the application object to exist already: without one nothing is installed, and no later
  // step makes up for it.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ReveilSon::~ReveilSon() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ReveilSon::eventFilter(QObject* cible, QEvent* evenement) {
  switch (evenement->type()) {
    case QEvent::Enter:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
      bientot_();  // one short lock and a look at the state when open
      break;
    default:
      break;
  }
  return QObject::eventFilter(cible, evenement);
}
