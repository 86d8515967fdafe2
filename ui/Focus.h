#pragma once
// Hiding the button that has the keyboard focus would hand the focus to the
// next control in the tab order, which can be an answer button: Space would
// then answer "DO". The focus goes to the window itself instead, where a key
// press does nothing.
class QWidget;

// Hides `bouton`, first moving the focus to `fenetre` if `bouton` has it.
void cacheSansFocus(QWidget& bouton, QWidget& fenetre);

// Moves the focus to `fenetre` if `bouton` has it (before code that hides it).
void eloigneFocus(QWidget& bouton, QWidget& fenetre);
