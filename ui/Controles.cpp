/*
 * Sizes and paints the window's small controls, taking colours from the palette and the buttons'
 * bevel from the style. The label measures itself again when its text or font changes. A button
 * hands Enter to the base class as a made-up Space event, so press, release and click stay Qt's
 * own work. A picture button turns its source image into two pixmaps, at the latest when first
 * painted, and painting then picks one by the enabled state.
 */
#include "Controles.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <string>
#include <utility>

#include "Accessibilite.h"

namespace {
bool estEntree(const QKeyEvent& e) { return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter; }
}  // namespace

Etiquette::Etiquette(QWidget* parent) : QWidget(parent) {
  prepare();
  construite_ = true;
  ajuste();
}

Etiquette::Etiquette(QWidget* parent, const QFont& police, const QString& texte) : QWidget(parent), texte_(texte) {
  prepare();
  setFont(police);
  construite_ = true;
  ajuste();
}

void Etiquette::prepare() {
  installeAccessibilite();
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void Etiquette::setText(const QString& texte) {
  // The same text again costs no resize or repaint, and no screen reader is told of a change that
  // did not happen.
  if (texte == texte_) return;
  texte_ = texte;
  ajuste();
  update();
  // Told, not focused: a screen reader may speak it while the focus stays put.
  QAccessibleEvent changement(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changement);
}

void Etiquette::setTransparent(bool oui) {
  transparent_ = oui;
  update();
}

void Etiquette::ajuste() {
  const QFontMetrics fm(font());
  // An empty text gives a width of 0 but keeps the line's height.
  resize(fm.horizontalAdvance(texte_), fm.height());
}

void Etiquette::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange && construite_) ajuste();
  QWidget::changeEvent(event);
}

void Etiquette::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(0, fontMetrics().ascent(), texte_);
}

Cadre::Cadre(QWidget* parent, Style style) : QWidget(parent), style_(style) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void Cadre::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor clair = palette().color(QPalette::Light);
  const QColor sombre = palette().color(QPalette::Dark);
  const bool relief = style_ == Style::enRelief;
  // Each rectangle one pixel smaller than the frame, the second shifted by one.
  p.setPen(relief ? clair : sombre);
  // A 1 px outline covers one pixel more than the size given: in a frame 10 wide, this one fills
  // columns 0 to 8 and the second one 1 to 9.
  p.drawRect(0, 0, width() - 2, height() - 2);
  p.setPen(relief ? sombre : clair);
  p.drawRect(1, 1, width() - 2, height() - 2);
}

QImage avecCoinTransparent(const QImage& image) {
  QImage img = image.convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return img;
  // Read once before the loop, which clears this very pixel. A null image has no pixel to read,
  // hence the return above.
  const QRgb cle = img.pixel(0, img.height() - 1);
  for (int y = 0; y < img.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (ligne[x] == cle) ligne[x] = qRgba(0, 0, 0, 0);
  }
  return img;
}

Bouton::Bouton(QWidget* parent, const QString& legende) : QPushButton(legende, parent) { setAutoDefault(false); }

void Bouton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || estEntree(*event)) window()->setAttribute(Qt::WA_KeyboardFocusChange);
  if (!estEntree(*event)) return QPushButton::keyPressEvent(event);
  // The auto-repeat flag is carried over so that a held Enter is treated like a held Space.
  QKeyEvent espace(event->type(), Qt::Key_Space, event->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                   event->isAutoRepeat());
  QPushButton::keyPressEvent(&espace);
  // The base class handled the copy, not the original: without this, Qt would not learn whether
  // the key was taken or should go on to the parent.
  event->setAccepted(espace.isAccepted());
}

// The release needs the same translation as the press: the base class clicks when Space is
// released, so an untranslated Enter would leave the button down.
void Bouton::keyReleaseEvent(QKeyEvent* event) {
  if (!estEntree(*event)) return QPushButton::keyReleaseEvent(event);
  QKeyEvent espace(event->type(), Qt::Key_Space, event->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                   event->isAutoRepeat());
  QPushButton::keyReleaseEvent(&espace);
  event->setAccepted(espace.isAccepted());
}

BoutonImage::BoutonImage(QWidget* parent, const QImage& image, int cellules)
    : BoutonImage(parent, Dessin([image] { return image; }), cellules) {
  prepare();
}

BoutonImage::BoutonImage(QWidget* parent, Dessin dessin, int cellules)
    : Bouton(parent), dessin_(std::move(dessin)), cellules_(cellules) {
  setAutoDefault(false);
  setDefault(false);
}

void BoutonImage::prepare() const {
  if (!dessin_) return;
  // Emptied before it is called, so the drawing runs at most once and what it captured is freed
  // afterwards.
  const QImage image = std::exchange(dessin_, nullptr)();
  if (cellules_ == 2) {
    // A picture 36 wide gives l = 18: columns 0 to 17, then 18 to 35. Each cell takes its
    // transparent colour from its own bottom-left pixel.
    const int l = image.width() / 2;
    normale_ = QPixmap::fromImage(avecCoinTransparent(image.copy(0, 0, l, image.height())));
    inactive_ = QPixmap::fromImage(avecCoinTransparent(image.copy(l, 0, l, image.height())));
  } else {
    normale_ = QPixmap::fromImage(avecCoinTransparent(image));
    QStyleOptionButton opt;
    opt.initFrom(this);
    inactive_ = style()->generatedIconPixmap(QIcon::Disabled, normale_, &opt);
  }
}

const QPixmap& BoutonImage::image(bool actif) const {
  prepare();
  return actif ? normale_ : inactive_;
}

void BoutonImage::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  p.drawControl(QStyle::CE_PushButtonBevel, opt);
  const QPixmap& img = image(isEnabled());
  QPoint coin((width() - img.width()) / 2, (height() - img.height()) / 2);
  if (isDown() || isChecked())
    coin += QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                   style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
  // Pixel art: scaled on a dense screen, it keeps its hard edges.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawPixmap(coin, img);
  // The style marks the focus on the button's edge, under the picture; this
  // mark is drawn over it, white under black dots, seen on any colour. Like
  // the style's own, only once the keyboard has been used in the window.
  if ((opt.state & QStyle::State_HasFocus) && (opt.state & QStyle::State_KeyboardFocusChange)) {
    const QRect bord = marqueFocus().adjusted(0, 0, -1, -1);  // a 1 px outline covers one more
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(bord);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(bord);
  }
}

Panneau::Panneau(QWidget* parent, const QString& legende) : QWidget(parent), legende_(legende) {
  setAutoFillBackground(true);
}

void Panneau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  // Dark is drawn after Light, so the top-right and bottom-left corners, which both pairs of lines
  // cover, end up dark.
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignCenter, legende_);
}
