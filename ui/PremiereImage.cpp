/*
 * Queues a stored callback behind the window's first paint; whichever comes first, that queued
 * call or the destructor, empties it and runs it.
 */
#include "PremiereImage.h"

#include <QEvent>
#include <QWidget>
#include <utility>

ApresPremiereImage::ApresPremiereImage(QWidget& fenetre, std::function<void()> apres)
    : fenetre_(fenetre), apres_(std::move(apres)) {
  fenetre_.installEventFilter(this);
}

ApresPremiereImage::~ApresPremiereImage() {
  fenetre_.removeEventFilter(this);
  appelle();
}

void ApresPremiereImage::appelle() {
  // Emptied before the call: several paints may each queue one, and the later ones then find
  // nothing to run.
  if (auto f = std::exchange(apres_, nullptr)) f();
}

bool ApresPremiereImage::eventFilter(QObject* cible, QEvent* evenement) {
  if (cible == &fenetre_ && evenement->type() == QEvent::Paint && apres_) {
    // Behind the rest of this paint (the children are painted after the window itself).
    QMetaObject::invokeMethod(this, [this] { appelle(); }, Qt::QueuedConnection);
  }
  return QObject::eventFilter(cible, evenement);
}
