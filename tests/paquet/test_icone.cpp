// The theme icon at each installed size: the window's picture at 32 px, sharp
// (its own palette only, lines thinner than a scaled 32-px pixel), the organ
// and keyboard present; and the scalable SVG is the same drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "IconeTheme.h"
#include "Images.h"

namespace {

const QColor bleu(0x00, 0x00, 0xCC), bleuClair(0x66, 0x99, 0xFF), violet(0x99, 0x33, 0xFF);
const QColor rouge(0xFF, 0x00, 0x00), gris(0xC0, 0xC0, 0xC0);
const int tailles[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Runs of `c` along row y.
int suites(const QImage& img, int y, QColor c) {
  int n = 0;
  for (int x = 0; x < img.width(); ++x)
    if (img.pixelColor(x, y) == c && (x == 0 || img.pixelColor(x - 1, y) != c)) ++n;
  return n;
}
int compteLigne(const QImage& img, int y, QColor c) {
  int n = 0;
  for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

TEST(IconeTheme, At32PxIsTheWindowsPicturePixelForPixel) {
  const QImage theme = iconeTheme(32), fenetre = iconeProgramme();
  ASSERT_EQ(theme.size(), fenetre.size());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(theme.pixel(x, y), fenetre.pixel(x, y)) << x << "," << y;
}

TEST(IconeTheme, EverySizeIsDrawnSharpWithTheOrganAndKeyboard) {
  const QSet<QRgb> palette = {QColor(Qt::white).rgb(), QColor(Qt::black).rgb(), bleu.rgb(), bleuClair.rgb(),
                              violet.rgb(), rouge.rgb(), gris.rgb()};
  for (int s : tailles) {
    SCOPED_TRACE(s);
    const QImage img = iconeTheme(s);
    ASSERT_EQ(img.size(), QSize(s, s));
    EXPECT_FALSE(img.hasAlphaChannel());
    // Only the drawing's own colours: nothing blended by a scaling.
    QSet<QRgb> vues;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) vues.insert(img.pixel(x, y));
    EXPECT_TRUE(palette.contains(vues)) << vues.size() << " colours";
    // The middle pipe reaches the top row, the outer ones do not.
    EXPECT_GE(compteLigne(img, 0, bleu), 1);
    EXPECT_EQ(img.pixelColor(0, 0), Qt::white);
    EXPECT_EQ(img.pixelColor(s - 1, 0), Qt::white);
    // One violet mouth per pipe, at least seven pipes.
    int bouches = 0, yRouge = -1;
    for (int y = 0; y < s; ++y) {
      bouches = std::max(bouches, suites(img, y, violet));
      if (yRouge < 0 && compteLigne(img, y, rouge) >= s * 3 / 4) yRouge = y;
    }
    EXPECT_GE(bouches, 7);
    // The red strip over the keys, then black keys: two, then three, and more.
    ASSERT_GE(yRouge, s / 2);
    int yTouches = yRouge;
    while (img.pixelColor(s / 2, yTouches) == rouge) ++yTouches;
    EXPECT_GE(suites(img, yTouches, Qt::black) - 2, 5);  // less the outline's two sides
    EXPECT_EQ(img.pixelColor(s / 2, s - 1), Qt::black);  // the keyboard's bottom edge
    // Lines are drawn for the size: at 64 px and up the outline is thinner
    // than one pixel of the 32-px picture scaled up.
    if (s >= 64) {
      int trait = 0;
      while (img.pixelColor(s / 2, s - 1 - trait) == Qt::black) ++trait;
      EXPECT_LT(trait, s / 32);
    }
  }
}

TEST(IconeTheme, TheSmallSizesAreNotTheWindowsPictureScaled) {
  for (int s : {16, 22, 24, 48}) {
    SCOPED_TRACE(s);
    const QImage reduite = iconeProgramme().scaled(s, s, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(iconeTheme(s), reduite);
  }
}

TEST(IconeTheme, SvgIsTheSameDrawing) {
  const QString svg = iconeSvg(256);
  QXmlStreamReader xml(svg);
  int rects = 0;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("rect")) ++rects;
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(rects, static_cast<int>(dessinIcone(256).size()) + 1);  // with the white ground

  QSvgRenderer rendu(svg.toUtf8());
  ASSERT_TRUE(rendu.isValid());
  EXPECT_EQ(rendu.viewBox(), QRect(0, 0, 256, 256));
  QImage img(256, 256, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  QPainter p(&img);
  rendu.render(&p);
  p.end();
  EXPECT_EQ(img, iconeTheme(256));
}

}  // namespace


// The companion's icon: the same keyboard under four bars that rise from left
// to right, in the same palette, sharp at every size; chosen by its desktop id.
TEST(IconeTheme, CompanionDrawsRisingBarsOverTheKeyboard) {
  EXPECT_EQ(dessinPour("fr.tonalites.Progres"), DessinIcone::progres);
  EXPECT_EQ(dessinPour("fr.tonalites.Tonalites"), DessinIcone::tonalites);
  const QSet<QRgb> palette = {QColor(Qt::white).rgb(), QColor(Qt::black).rgb(), bleu.rgb(), bleuClair.rgb(),
                              violet.rgb(), rouge.rgb(), gris.rgb()};
  for (int s : tailles) {
    SCOPED_TRACE(s);
    const QImage img = iconeTheme(s, DessinIcone::progres);
    ASSERT_EQ(img.size(), QSize(s, s));
    QSet<QRgb> vues;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) vues.insert(img.pixel(x, y));
    EXPECT_TRUE(palette.contains(vues)) << vues.size() << " colours";
    EXPECT_NE(img, iconeTheme(s));
    // Four bars, each one's top higher than the one before; the last reaches the top row.
    int yRouge = -1;
    for (int y = 0; y < s && yRouge < 0; ++y)
      if (compteLigne(img, y, rouge) >= s * 3 / 4) yRouge = y;
    ASSERT_GE(yRouge, s / 2);
    std::vector<int> sommets;
    for (int x = 0; x < s; ++x) {
      int y = 0;
      while (y < yRouge && img.pixelColor(x, y) != bleu) ++y;
      if (y < yRouge && (sommets.empty() || x == 0 || img.pixelColor(x - 1, y) != bleu)) sommets.push_back(y);
    }
    ASSERT_EQ(sommets.size(), 4u);
    for (std::size_t k = 1; k < sommets.size(); ++k) EXPECT_LT(sommets[k], sommets[k - 1]);
    EXPECT_EQ(sommets.back(), 0);
  }
}
