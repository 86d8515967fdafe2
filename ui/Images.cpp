#include "Images.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

QImage fond(int l, int h, QColor couleur) {
  QImage img(l, h, QImage::Format_RGB32);
  img.fill(couleur);
  return img;
}

// A bevel of one or two one-pixel lines: the top and left lines run into both
// far corners (so the bottom-left pixel takes the top-left colour), the
// bottom and right lines fill the rest. Index 0 is the outer line.
void biseau(QImage& img, std::initializer_list<QColor> hautGauche, std::initializer_list<QColor> basDroite) {
  const int l = img.width(), h = img.height();
  int i = 0;
  for (const QColor& c : basDroite) {
    for (int x = i + 1; x < l - i; ++x) img.setPixelColor(x, h - 1 - i, c);
    for (int y = i + 1; y < h - i; ++y) img.setPixelColor(l - 1 - i, y, c);
    ++i;
  }
  i = 0;
  for (const QColor& c : hautGauche) {
    for (int x = i; x < l - i; ++x) img.setPixelColor(x, i, c);
    for (int y = i; y < h - i; ++y) img.setPixelColor(i, y, c);
    ++i;
  }
}

// The outline of a fat question mark in a 41 x 49 box at the origin: the hook
// as a thick round-capped stroke, and the dot.
QPainterPath pointInterrogation() {
  QPainterPath crochet;
  crochet.moveTo(7.5, 13);
  crochet.arcTo(QRectF(6.5, 5.5, 28, 24), 170, -230);  // over the top, round to the lower right
  crochet.quadTo(20.5, 29, 20.5, 31);
  QPainterPathStroker trait;
  trait.setWidth(11);
  trait.setCapStyle(Qt::RoundCap);
  trait.setJoinStyle(Qt::RoundJoin);
  QPainterPath forme = trait.createStroke(crochet);
  forme.addEllipse(QRectF(15, 37.5, 11, 11));
  return forme.simplified();
}

// The question mark scaled into `cadre`, embossed: dark shading on its left
// edges, light glints on its upper right edges.
void dessinePoint(QImage& img, const QRectF& cadre, QColor corps, QColor reflet, QColor ombre) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(cadre.topLeft());
  p.scale(cadre.width() / 41.0, cadre.height() / 49.0);
  const QPainterPath forme = pointInterrogation();
  p.setPen(Qt::NoPen);
  p.setBrush(ombre);
  p.drawPath(forme.translated(-1.2, 0.8));
  p.setBrush(reflet);
  p.drawPath(forme.translated(1.0, -1.0));
  p.setBrush(corps);
  p.drawPath(forme);
}

// Pixels where `dedans` holds, coloured by where their neighbours fall:
// a pixel whose neighbour above or to the left lies outside is an upper-left
// edge, one whose neighbour below or to the right lies outside a lower-right edge.
void colorieForme(QImage& img, int x0, int y0, int l, int h, const std::function<bool(int, int)>& dedans,
                  QColor plein, QColor hautGauche, QColor basDroite) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < l; ++x) {
      if (!dedans(x, y)) continue;
      QColor c = plein;
      if (!dedans(x + 1, y) || !dedans(x, y + 1)) c = basDroite;
      if (!dedans(x - 1, y) || !dedans(x, y - 1)) c = hautGauche;
      img.setPixelColor(x0 + x, y0 + y, c);
    }
}

// The exit cross in an 18 x 18 cell: two diagonal strokes about four pixels thick.
bool dansCroix(int x, int y) {
  if (x < 2 || y < 2 || x > 15 || y > 15) return false;
  const int d1 = x - y, d2 = x + y - 17;
  return (d1 >= -1 && d1 <= 2) || (d2 >= -1 && d2 <= 2);
}

}  // namespace

QImage imageJouer() {
  QImage img = fond(64, 64, QColor(0xAD, 0xE3, 0x74));
  dessinePoint(img, QRectF(11.5, 7.5, 41, 49), QColor(0xA8, 0x45, 0x0E), QColor(0xD8, 0xF0, 0x50),
               QColor(0x4A, 0x1E, 0x5E));
  biseau(img, {QColor(0x28, 0x3E, 0xFF), QColor(0xAE, 0xB3, 0xFF)},
         {QColor(0x57, 0x73, 0x3A), QColor(0x90, 0xBD, 0x60)});
  return img;
}

QImage imageInutile() {
  QImage img = fond(48, 48, QColor(0xF5, 0xFF, 0x89));
  dessinePoint(img, QRectF(8.5, 5, 31, 38), QColor(0xB9, 0x22, 0x19), QColor(0xFF, 0xE0, 0x60),
               QColor(0x5A, 0x10, 0x30));
  biseau(img, {QColor(0x45, 0xC2, 0xF1), QColor(0xED, 0xFF, 0xFF)},
         {QColor(0x76, 0xA3, 0x30), QColor(0xE7, 0xFF, 0x7F)});
  // A corner colour found nowhere else: nothing of this picture is transparent.
  img.setPixelColor(0, 47, QColor(0x25, 0xAD, 0xEC));
  return img;
}

QImage imageAbandon() {
  QImage img = fond(64, 61, QColor(0xFF, 0xFF, 0x99));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0x33, 0x00));
  p.drawEllipse(QRectF(5, 3.5, 54, 54));
  QFont police("DejaVu Sans");
  police.setPixelSize(16);
  police.setBold(true);
  QPainterPath mot;
  mot.addText(0, 0, police, "STOP");
  const QRectF r = mot.boundingRect();
  mot.translate(32 - r.center().x(), 30.5 - r.center().y());
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0x66, 0x33, 0x99), 1.5));
  p.setBrush(QColor(0xCC, 0xCC, 0xFF));
  p.drawPath(mot);
  p.end();
  biseau(img, {QColor(0x99, 0x00, 0x00)}, {QColor(0x33, 0xFF, 0x33)});
  return img;
}

QImage imageRejouer() {
  QImage img = fond(64, 64, QColor(0xEE, 0xEE, 0xEE));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  // The ground darkens towards the lower right.
  p.setBrush(QColor(0xDD, 0xDD, 0xDD));
  p.drawPolygon(QPolygon({{63, 10}, {63, 63}, {10, 63}}));
  // Soft shadow under the speaker.
  p.setBrush(QColor(0xBB, 0xBB, 0xBB));
  p.drawEllipse(QRectF(14, 38, 40, 14));
  // Magnet at the back, lower left.
  p.setBrush(QColor(0x99, 0x66, 0x33));
  p.drawEllipse(QRectF(9, 36, 16, 14));
  p.setBrush(QColor(0xCC, 0x99, 0x66));
  p.drawEllipse(QRectF(10, 37, 11, 10));
  // Cone: an oval rim tilted up to the right, dark grey to black, blue-violet inside.
  p.translate(35, 29);
  p.rotate(-35);
  p.setBrush(QColor(0x00, 0x00, 0x00));
  p.drawEllipse(QRectF(-14, -21, 28, 42));
  p.setBrush(QColor(0x44, 0x44, 0x44));
  p.drawEllipse(QRectF(-14, -21, 26, 40));
  p.setBrush(QColor(0x66, 0x66, 0x99));
  p.drawEllipse(QRectF(-11, -17, 21, 34));
  p.setBrush(QColor(0x99, 0x99, 0xFF));
  p.drawEllipse(QRectF(-5, -8, 10, 16));
  p.resetTransform();
  // White glints on the rim: they show the button face through them.
  for (const QPoint pt : {QPoint(38, 8), QPoint(39, 8), QPoint(40, 9), QPoint(26, 14), QPoint(25, 15)})
    img.setPixelColor(pt, Qt::white);
  p.end();
  biseau(img, {QColor(0x88, 0x88, 0x88), QColor(0x99, 0x99, 0x99)},
         {QColor(0x22, 0x22, 0x22), QColor(0x44, 0x44, 0x44)});
  img.setPixelColor(0, 63, Qt::white);
  return img;
}

QImage imageQuitter() {
  QImage img = fond(36, 18, QColor(0x80, 0x80, 0x00));
  const QColor gris(0x80, 0x80, 0x80);
  colorieForme(img, 0, 0, 18, 18, dansCroix, QColor(0x80, 0x00, 0x00), QColor(0xFF, 0x00, 0x00), gris);
  // Disabled look: the cross's outline in grey over the same outline in white,
  // one pixel lower and to the right.
  const auto contour = [](int x, int y) {
    return dansCroix(x, y) && (!dansCroix(x - 1, y) || !dansCroix(x + 1, y) || !dansCroix(x, y - 1) ||
                               !dansCroix(x, y + 1));
  };
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x)
      if (contour(x, y) && x < 17 && y < 17) img.setPixelColor(18 + x + 1, y + 1, Qt::white);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x)
      if (contour(x, y)) img.setPixelColor(18 + x, y, gris);
  return img;
}

namespace {
// The icon on its own 32 x 32 grid.
QImage grilleIcone() {
  QImage img = fond(32, 32, Qt::white);
  const QColor bleu(0x00, 0x00, 0xCC), bleuClair(0x66, 0x99, 0xFF), violet(0x99, 0x33, 0xFF);
  // Nine pipes of three pixels, side by side, the middle one reaching the top.
  for (int t = 0; t < 9; ++t) {
    const int x = 2 + 3 * t;
    const int haut = 3 * std::abs(t - 4);
    for (int y = haut; y <= 23; ++y) {
      img.setPixelColor(x, y, bleu);
      img.setPixelColor(x + 1, y, bleuClair);
      img.setPixelColor(x + 2, y, bleu);
    }
    img.setPixelColor(x + 1, haut, bleu);
    img.setPixelColor(x + 1, 20, violet);  // the pipe's mouth
  }
  // Keyboard on the bottom seven rows: black outline, red strip, black keys.
  for (int x = 0; x < 32; ++x) {
    img.setPixelColor(x, 25, Qt::black);
    img.setPixelColor(x, 31, Qt::black);
    img.setPixelColor(x, 26, QColor(0xFF, 0x00, 0x00));
  }
  for (int y = 25; y < 32; ++y) {
    img.setPixelColor(0, y, Qt::black);
    img.setPixelColor(31, y, Qt::black);
  }
  for (int x : {3, 6, 12, 15, 18, 24, 27})
    for (int y = 27; y <= 29; ++y) img.setPixelColor(x, y, Qt::black);
  return img;
}

// The grid at taille x taille: a whole multiple repeats each pixel as a
// square block (sharp, and with no general scaling to set up), any other
// size is smoothed.
QImage aLaTaille(const QImage& grille, int taille) {
  const int n = grille.width();
  if (taille == n) return grille;
  if (taille % n != 0) return grille.scaled(taille, taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const int k = taille / n;
  QImage img(taille, taille, grille.format());
  for (int y = 0; y < taille; ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(grille.constScanLine(y / k));
    auto* ligne = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < taille; ++x) ligne[x] = source[x / k];
  }
  return img;
}
}  // namespace

QImage iconeProgramme(int taille) { return aLaTaille(grilleIcone(), taille); }

QIcon iconeApplication() {
  // The grid drawn once for every size.
  const QImage grille = grilleIcone();
  QIcon icone;
  for (int taille : {16, 24, 32, 48, 64, 128}) icone.addPixmap(QPixmap::fromImage(aLaTaille(grille, taille)));
  return icone;
}

void poseIconeApplication() {
  if (QGuiApplication::windowIcon().isNull()) QGuiApplication::setWindowIcon(iconeApplication());
}
