/*
 * Takes the focus off a button before hide() can pass it on.
 */
#include "Focus.h"

#include <QWidget>

void eloigneFocus(QWidget& bouton, QWidget& fenetre) {
  if (bouton.hasFocus()) fenetre.setFocus(Qt::OtherFocusReason);
}

void cacheSansFocus(QWidget& bouton, QWidget& fenetre) {
  eloigneFocus(bouton, fenetre);
  bouton.hide();
}
