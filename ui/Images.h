#pragma once
// The button pictures and the program icon, drawn in code at their own sizes.
// The colour of a picture's bottom-left pixel is its transparent colour.
#include <QIcon>
#include <QImage>

QImage imageJouer();     // BitBtn1, 64 x 64: brown question mark on yellow-green
QImage imageInutile();   // BitBtn2, 48 x 48: red question mark on yellow
QImage imageAbandon();   // BitBtn3, 64 x 61: STOP disc
QImage imageRejouer();   // BitBtn4, 64 x 64: loudspeaker
QImage imageQuitter();   // BitBtn5, 36 x 18: red cross, then its disabled look

// The program icon, a pipe organ above a keyboard, drawn on a 32 x 32 grid and
// rendered at taille x taille pixels (whole multiples keep its pixels square
// and sharp).
QImage iconeProgramme(int taille = 32);
// The icon at the usual sizes, for the window and the application.
QIcon iconeApplication();
// Sets iconeApplication() as the application's icon, so on every window shown
// or to come, unless the application already has one. Handing it to a window
// already shown converts each size for the window manager (a few ms of the
// GUI thread), so the program does it once its window's first frame is drawn,
// or before a message box that comes first. Needs the application object.
void poseIconeApplication();
