#pragma once
// The window's own kinds of control: a one-line label that sizes itself to
// its text, a frame of two one-pixel rectangles, a push button that Enter
// presses as Space does, a button that shows a picture, and a plain panel
// with a centred caption.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

// One line of text, left-aligned, always exactly as wide as its text and as
// high as its font's line, so it grows and shrinks to the right of its left
// edge. Paints its background in QPalette::Window unless it is transparent.
// Clicks go through it to what lies below. Screen readers see it as static
// text named by its text, and hear of every change of it.
class Etiquette : public QWidget {
 public:
  explicit Etiquette(QWidget* parent);
  // With its own font and first text: measured once, in that font.
  Etiquette(QWidget* parent, const QFont& police, const QString& texte);

  void setText(const QString& texte);
  void setText(const std::string& texte) { setText(QString::fromStdString(texte)); }
  QString text() const { return texte_; }

  void setTransparent(bool oui);
  bool transparent() const { return transparent_; }

  // Font or text changed: fits the size again (the left edge stays put).
  void ajuste();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void prepare();
  QString texte_;
  bool transparent_ = false;
  bool construite_ = false;  // a font set while being built waits for the one measure at its end
};

// A frame drawn as two one-pixel rectangles, the second one pixel right and
// down of the first: light then dark when raised, dark then light when
// lowered (the palette's Light and Dark colours). It never takes a click.
class Cadre : public QWidget {
 public:
  enum class Style { enRelief, enCreux };
  Cadre(QWidget* parent, Style style);
  Style style() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Style style_;
};

// A push button that Enter and Return press and release as Space does, as
// the buttons of the desktop the program was first made for do (a plain Qt
// button answers Enter only as a dialog's default). Any of these keys also
// shows the keyboard focus from then on.
class Bouton : public QPushButton {
 public:
  explicit Bouton(QWidget* parent, const QString& legende = {});

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

// A push button without text showing one picture, centred at its own size
// and never smoothed. The colour of the picture's bottom-left pixel is
// transparent. A picture made of two cells side by side (cellules = 2) shows
// the first normally and the second while the button is disabled; a single
// picture is greyed by the style when disabled. With the keyboard focus
// (once the keyboard is in use) a dotted rectangle is drawn over the edge of
// the picture, where the style's own mark would be hidden.
class BoutonImage : public Bouton {
 public:
  BoutonImage(QWidget* parent, const QImage& image, int cellules = 1);
  // The picture drawn only when first needed (painted or asked for): a
  // button hidden at start costs nothing to the window's first frame.
  using Dessin = std::function<QImage()>;
  BoutonImage(QWidget* parent, Dessin dessin, int cellules = 1);

  // The picture shown in the given state, transparent colour applied.
  const QPixmap& image(bool actif = true) const;
  // The rectangle whose edge pixels the focus mark paints, 3 px inside the
  // button's edge, in the button's coordinates.
  QRect marqueFocus() const { return rect().adjusted(3, 3, -3, -3); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void prepare() const;  // the pictures of both states, once
  mutable Dessin dessin_;
  int cellules_;
  mutable QPixmap normale_;
  mutable QPixmap inactive_;
};

// A raised panel with its caption centred.
class Panneau : public QWidget {
 public:
  Panneau(QWidget* parent, const QString& legende);
  QString text() const { return legende_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString legende_;
};

// The picture with every pixel of its bottom-left pixel's colour made fully
// transparent.
QImage avecCoinTransparent(const QImage& image);
