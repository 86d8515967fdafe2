#include "IconeTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QColor bleu(0x00, 0x00, 0xCC), bleuClair(0x66, 0x99, 0xFF), violet(0x99, 0x33, 0xFF);
const QColor rouge(0xFF, 0x00, 0x00), noir(0x00, 0x00, 0x00), gris(0xC0, 0xC0, 0xC0);

int arrondi(double v) { return static_cast<int>(std::lround(v)); }

// How many pipes, and how wide: nine of three pixels or more from 32 px on,
// as in the window's picture; below that, whatever keeps a pipe readable.
void tuyaux(int taille, int& nombre, int& largeur) {
  largeur = taille * 3 / 32;
  nombre = 9;
  if (largeur >= 3) return;
  if (7 * 3 <= taille - 3) {
    nombre = 7, largeur = 3;
  } else if (9 * 2 <= taille - 2) {
    largeur = 2;
  } else {
    nombre = 7, largeur = 2;
  }
}

// Keyboard: a black outline, a red strip under its top edge, white keys of
// whole pixels and black keys between them. Returns the keyboard's top row.
int clavier(int s, std::vector<PaveIcone>& d);

// The companion's bars: four, rising from left to right, each with dark
// edges, a light body and a violet cap, standing on the row `bas`.
void barres(int s, int bas, std::vector<PaveIcone>& d) {
  constexpr int nombre = 4;
  const int largeur = std::max(3, s * 5 / 32);
  const int ecart = std::max(1, s / 32);
  const int x0 = (s - nombre * largeur - (nombre - 1) * ecart) / 2;
  const int bord = std::max(1, largeur / 5);
  const int hautCapuchon = std::max(1, s / 32);
  for (int k = 0; k < nombre; ++k) {
    const int x = x0 + k * (largeur + ecart);
    const int haut = bas - arrondi(bas * (k + 1.0) / nombre);  // the last one reaches the top row
    d.push_back({QRect(x, haut, largeur, bas - haut), bleu});
    d.push_back({QRect(x + bord, haut + bord, largeur - 2 * bord, bas - haut - bord), bleuClair});
    d.push_back({QRect(x + bord, haut + bord, largeur - 2 * bord, hautCapuchon), violet});
  }
}

}  // namespace

DessinIcone dessinPour(const QString& id) {
  return id == QLatin1String("fr.tonalites.Progres") ? DessinIcone::progres : DessinIcone::tonalites;
}

std::vector<PaveIcone> dessinIcone(int taille, DessinIcone dessin) {
  std::vector<PaveIcone> d;
  const int s = taille;
  const int yClavier = clavier(s, d);
  if (dessin == DessinIcone::progres) {
    barres(s, yClavier - std::max(1, s / 32), d);
    return d;
  }

  // Pipes: side by side, the middle one reaching the top, the outer ones half
  // as tall; each with dark edges and cap, a light body and a violet mouth.
  int nombre = 0, largeur = 0;
  tuyaux(s, nombre, largeur);
  const int ecart = std::max(1, s / 32);
  const int bas = yClavier - ecart;  // first row under the pipes
  // Pipes of two pixels have no right edge of their own (the next pipe's
  // edge closes them): the last one gets a closing column.
  const int ferme = largeur >= 3 ? 0 : 1;
  const int x0 = (s - nombre * largeur - ferme) / 2;
  const int milieu = nombre / 2;
  const int bord = std::max(1, largeur / 4);
  const int corps = largeur >= 3 ? largeur - 2 * bord : largeur - bord;
  const int hautBouche = std::max(1, s / 32);
  const int yBouche = bas - arrondi(s * 4.0 / 32);
  for (int t = 0; t < nombre; ++t) {
    const int x = x0 + t * largeur;
    const int haut = arrondi(std::abs(t - milieu) * (bas / 2.0) / milieu);
    d.push_back({QRect(x, haut, largeur + (t == nombre - 1 ? ferme : 0), bas - haut), bleu});
    d.push_back({QRect(x + bord, haut + bord, corps, bas - haut - bord), bleuClair});
    d.push_back({QRect(x + bord, yBouche, corps, hautBouche), violet});
  }
  return d;
}

namespace {
int clavier(int s, std::vector<PaveIcone>& d) {
  // Keyboard: a black outline, a red strip under its top edge, white keys of
  // whole pixels and black keys between them (two, then three, an octave).
  const int trait = std::max(1, s / 64);
  const int bande = std::max(1, s / 32);
  const int hautClavier = std::max(6, arrondi(s * 7.0 / 32));
  const int largeurTouche = std::max(2, s * 3 / 32);
  const int touches = (s - 2 * trait) / largeurTouche;
  const int largeurClavier = touches * largeurTouche + 2 * trait;
  const int xClavier = (s - largeurClavier) / 2;
  const int yClavier = s - hautClavier;
  const int xTouches = xClavier + trait, yTouches = yClavier + trait + bande;
  const int hautTouches = hautClavier - 2 * trait - bande;
  d.push_back({QRect(xClavier, yClavier, largeurClavier, hautClavier), noir});
  d.push_back({QRect(xTouches, yClavier + trait, largeurClavier - 2 * trait, bande), rouge});
  d.push_back({QRect(xTouches, yTouches, largeurClavier - 2 * trait, hautTouches), Qt::white});
  if (s >= 64)  // lines between the white keys, where there is room for them
    for (int k = 1; k < touches; ++k)
      d.push_back({QRect(xTouches + k * largeurTouche - 1, yTouches, 1, hautTouches), gris});
  const int largeurNoire = std::max(1, arrondi(largeurTouche * 0.4));
  const int hautNoire = std::max(1, arrondi(hautTouches * 3.0 / 4));
  for (int k = 1; k < touches; ++k)
    if (k % 7 != 0 && k % 7 != 3)
      d.push_back({QRect(xTouches + k * largeurTouche - (largeurNoire + 1) / 2, yTouches, largeurNoire, hautNoire),
                   noir});

  return yClavier;
}
}  // namespace

QImage iconeTheme(int taille, DessinIcone dessin) {
  QImage img(taille, taille, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (const PaveIcone& pave : dessinIcone(taille, dessin)) p.fillRect(pave.rect, pave.couleur);
  return img;
}

QString iconeSvg(int taille, DessinIcone dessin) {
  QString svg = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\" "
                    "shape-rendering=\"crispEdges\">\n"
                    "  <rect width=\"%1\" height=\"%1\" fill=\"#ffffff\"/>\n")
                    .arg(taille);
  for (const PaveIcone& pave : dessinIcone(taille, dessin))
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
               .arg(pave.rect.x())
               .arg(pave.rect.y())
               .arg(pave.rect.width())
               .arg(pave.rect.height())
               .arg(pave.couleur.name());
  svg += QStringLiteral("</svg>\n");
  return svg;
}
