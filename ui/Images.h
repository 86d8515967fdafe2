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
