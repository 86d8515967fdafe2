#pragma once
// The one door through which a press of a control reaches its handler.
//
// A button is pressed in four ways: the mouse, released over it; Space, Enter
// or Return while it has the focus; a screen reader's press action (Qt's
// accessible button calls animateClick(): the button shows pressed for
// 100 ms, then clicks); and a click() from the program, such as a held press
// handed back. Every one of them ends in the button's clicked() signal and
// only there, so the rules are kept there, once for every button:
//  - a button hidden or disabled when its press lands does nothing;
//  - a press that lands while input is held (a figure sounds) waits and is
//    pressed again once the hold ends, in order with the held clicks and keys
//    (AttenteQt.h); in the avalanche's pause between two chords, where held
//    input runs, it runs as they do;
//  - the handler runs under sousGarde (Garde.h).
// Mouse and key events are held before they reach a button; a screen
// reader's press is no input event, and is caught here when it lands.
#include <functional>

class QAbstractButton;
class QAction;

// Runs `gestionnaire` for every press of `bouton` that these rules let through.
void branchePression(QAbstractButton& bouton, std::function<void()> gestionnaire);

// The same for a menu item, minus visibility: a menu hides itself before its
// item triggers. A disabled item never triggers (Qt's own rule).
void branchePression(QAction& item, std::function<void()> gestionnaire);
