#include "ReveilSon.h"

#include <QCoreApplication>
#include <QEvent>

#include "FilSortie.h"

ReveilSon::ReveilSon(FilSortie& sortie) : sortie_(sortie) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ReveilSon::~ReveilSon() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ReveilSon::eventFilter(QObject* cible, QEvent* evenement) {
  const QEvent::Type t = evenement->type();
  if (t == QEvent::Enter || t == QEvent::KeyPress) sortie_.bientot();  // one short lock and a look at the state when open
  return QObject::eventFilter(cible, evenement);
}
