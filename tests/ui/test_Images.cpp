// The pictures and the icon: sizes, transparent colours, main colours.
#include <gtest/gtest.h>

#include <QImage>
#include <map>

#include "IconeEnPlace.h"
#include "Images.h"

namespace {

// Checks the drawn pictures and the program's icon pixel by pixel, with exact colours. Two helpers
// scan a whole image, one counting a given colour and the other finding the commonest, while
// single coordinates pin down edges and corners. The picture tests call an image function and
// inspect its result directly. The last icon test instead goes through the icon held by the
// application, so it depends on what is installed there when it starts.
int compte(const QImage& img, const QColor& c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
  return n;
}

// Tallies pixels by packed colour value, then keeps the largest tally. The strict comparison means
// that on a tie the smallest packed value wins, as the map is ordered. The image must have at
// least one pixel, since the first entry is read without a check.
QColor plusFrequente(const QImage& img) {
  std::map<QRgb, int> n;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++n[img.pixel(x, y)];
  auto max = n.begin();
  for (auto it = n.begin(); it != n.end(); ++it)
    if (it->second > max->second) max = it;
  return QColor::fromRgb(max->first);
}

TEST(Images, SizesCornerColoursAndGrounds) {
  const struct {
    const char* nom;
    QImage img;
    QSize taille;
    QColor coin;  // the transparent colour
    QColor fond;  // the commonest colour
  } cas[] = {
      {"play", imageJouer(), {64, 64}, QColor(0x28, 0x3E, 0xFF), QColor(0xAD, 0xE3, 0x74)},
      {"unused", imageInutile(), {48, 48}, QColor(0x25, 0xAD, 0xEC), QColor(0xF5, 0xFF, 0x89)},
      {"give up", imageAbandon(), {64, 61}, QColor(0x99, 0x00, 0x00), QColor(0xFF, 0x33, 0x00)},
      {"replay", imageRejouer(), {64, 64}, QColor(0xFF, 0xFF, 0xFF), QColor(0xEE, 0xEE, 0xEE)},
      {"exit", imageQuitter(), {36, 18}, QColor(0x80, 0x80, 0x00), QColor(0x80, 0x80, 0x00)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(c.img.size(), c.taille);
    // Reads the bottom left pixel: (0, 60) for the picture 61 pixels high.
    EXPECT_EQ(c.img.pixelColor(0, c.img.height() - 1), c.coin);
    EXPECT_EQ(plusFrequente(c.img), c.fond);
  }
}

TEST(Images, PlayPictureHasItsBevelAndABrownMark) {
  const QImage img = imageJouer();
  EXPECT_EQ(img.pixelColor(30, 0), QColor(0x28, 0x3E, 0xFF));
  EXPECT_EQ(img.pixelColor(30, 1), QColor(0xAE, 0xB3, 0xFF));
  // Row 63 is the last of 64, so this is the dark lower edge facing the light line of row 1.
  EXPECT_EQ(img.pixelColor(30, 63), QColor(0x57, 0x73, 0x3A));
  EXPECT_EQ(img.pixelColor(62, 30), QColor(0x90, 0xBD, 0x60));
  // The transparent blue is the outer top and left line only.
  EXPECT_EQ(compte(img, QColor(0x28, 0x3E, 0xFF)), 64 + 63);
  EXPECT_GT(compte(img, QColor(0xA8, 0x45, 0x0E)), 500);
}

TEST(Images, UnusedPictureHasNothingTransparent) {
  // The one match is the bottom left corner that the table above requires to have this colour.
  EXPECT_EQ(compte(imageInutile(), QColor(0x25, 0xAD, 0xEC)), 1);
}

TEST(Images, ReplayPictureShowsTheFaceThroughItsWhiteGlints) {
  const QImage img = imageRejouer();
  // The corner pixel is white already, so more than one is needed to prove glints inside the
  // picture.
  EXPECT_GT(compte(img, Qt::white), 1);
  EXPECT_GT(compte(img, QColor(0x66, 0x66, 0x99)), 100);
  EXPECT_GT(compte(img, QColor(0xCC, 0x99, 0x66)), 20);
}

TEST(Images, ExitCellsHoldTheCrossAndItsOutline) {
  const QImage img = imageQuitter();
  for (const QColor& c : {QColor(0x80, 0x00, 0x00), QColor(0xFF, 0x00, 0x00), QColor(0x80, 0x80, 0x80)})
    EXPECT_GT(compte(img.copy(0, 0, 18, 18), c), 5);
  // The 36 by 18 picture holds two 18 by 18 cells side by side; the second starts at column 18.
  const QImage inactive = img.copy(18, 0, 18, 18);
  EXPECT_EQ(compte(inactive, QColor(0x80, 0x00, 0x00)), 0);
  EXPECT_GT(compte(inactive, Qt::white), 10);
  EXPECT_GT(compte(inactive, QColor(0x80, 0x80, 0x80)), 10);
}

TEST(Icone, PipeOrganOnWhiteFullyOpaque) {
  const QImage img = iconeProgramme();
  ASSERT_EQ(img.size(), QSize(32, 32));
  EXPECT_FALSE(img.hasAlphaChannel());
  EXPECT_EQ(img.pixelColor(0, 0), Qt::white);
  EXPECT_EQ(img.pixelColor(14, 0), QColor(0x00, 0x00, 0xCC));   // the middle pipe reaches the top
  EXPECT_EQ(img.pixelColor(2, 0), Qt::white);                   // the outer ones are shorter
  EXPECT_EQ(img.pixelColor(15, 10), QColor(0x66, 0x99, 0xFF));  // light stripe
  EXPECT_EQ(compte(img, QColor(0x99, 0x33, 0xFF)), 9);          // one mouth per pipe
  EXPECT_EQ(img.pixelColor(10, 26), QColor(0xFF, 0x00, 0x00));  // red strip over the keys
  EXPECT_EQ(img.pixelColor(0, 31), Qt::black);
}

TEST(Icone, RendersAtAnySizeWholeMultiplesPixelExact) {
  const QImage petit = iconeProgramme();
  for (int k : {2, 4}) {  // every pixel of every block is its grid pixel's
    const QImage grand = iconeProgramme(32 * k);
    ASSERT_EQ(grand.size(), QSize(32 * k, 32 * k));
    // Integer division maps a block back to its source: with k = 2, columns 6 and 7 both read
    // column 3.
    for (int y = 0; y < 32 * k; ++y)
      for (int x = 0; x < 32 * k; ++x) ASSERT_EQ(grand.pixel(x, y), petit.pixel(x / k, y / k)) << k << ": " << x << "," << y;
  }
  EXPECT_EQ(iconeProgramme(48).size(), QSize(48, 48));
  EXPECT_EQ(iconeProgramme(16).size(), QSize(16, 16));
  const QIcon icone = iconeApplication();
  for (int t : {16, 24, 32, 48, 64, 128}) {
    // The exact size must be present first, because pixmap() could otherwise return a scaled
    // picture.
    ASSERT_TRUE(icone.availableSizes().contains(QSize(t, t))) << t;
    // Both sides are brought to one format so that only the colours can differ.
    EXPECT_EQ(icone.pixmap(t).toImage().convertToFormat(QImage::Format_RGB32),
              iconeProgramme(t).convertToFormat(QImage::Format_RGB32)) << t;
  }
}

// The program's icon goes on the application once; an icon already there stays.
TEST(Icone, PutOnTheApplicationUnlessItHasOne) {
  // The first call below installs the icon only if the application has none at this point.
  const IconeEnPlace sansIcone;
  poseIconeApplication();
  EXPECT_EQ(QApplication::windowIcon().availableSizes(), iconeApplication().availableSizes());
  // 8 by 8 is a size of its own, so the last check shows which icon stayed.
  QPixmap autre(8, 8);
  autre.fill(Qt::red);
  QApplication::setWindowIcon(QIcon(autre));
  poseIconeApplication();
  EXPECT_EQ(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(8, 8)});
}

}  // namespace
