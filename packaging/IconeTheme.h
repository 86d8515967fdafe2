#pragma once
// The program icon for the desktop's icon theme, drawn for each size: the
// pipe organ above a keyboard of the window's 32-px picture, laid out again on
// the size's own pixel grid (whole-pixel pipes, keys and lines, no scaling,
// no blending), so that it stays sharp from 16 to 256 px. At 32 px it is the
// window's picture, pixel for pixel.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

// One flat rectangle of the drawing, in pixels of its size.
struct PaveIcone {
  QRect rect;
  QColor couleur;
};

// Which program the icon stands for: the trainer (the organ above the
// keyboard) or its progress companion (rising bars above the same keyboard).
enum class DessinIcone { tonalites, progres };

// The drawing of a desktop id: the companion's for fr.tonalites.Progres.
DessinIcone dessinPour(const QString& id);

// The rectangles of the icon at `taille` pixels, painted in order over a white
// square. Their corners are whole pixels; the colours are those of the
// window's picture, with a light grey between white keys from 64 px on.
std::vector<PaveIcone> dessinIcone(int taille, DessinIcone dessin = DessinIcone::tonalites);

// The icon at `taille` x `taille` pixels, opaque.
QImage iconeTheme(int taille, DessinIcone dessin = DessinIcone::tonalites);

// The same drawing as a scalable SVG document, on a `taille`-unit grid.
QString iconeSvg(int taille, DessinIcone dessin = DessinIcone::tonalites);
