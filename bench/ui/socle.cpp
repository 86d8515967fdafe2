// The toolkit's floor for the start-up benchmark: what the main window needs
// from Qt and nothing else. A frameless 640 x 480 window, 24 push buttons in
// the answer buttons' font and a label in the labels' font, shown centred.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget fenetre(nullptr, Qt::Window | Qt::FramelessWindowHint);
  fenetre.setFixedSize(640, 480);

  QFont comic("Comic Sans MS");
  comic.setPixelSize(12);
  for (int n = 0; n < 24; ++n) {
    auto* b = new QPushButton(QString("Bouton %1").arg(n + 1), &fenetre);
    b->setFont(comic);
    b->setGeometry(n < 12 ? 32 : 132, 304 - 24 * (n % 12), 100, 25);
  }
  QFont sans;
  sans.setFamilies({"DejaVu Sans Condensed", "DejaVu Sans"});
  sans.setPixelSize(11);
  sans.setBold(true);
  auto* etiquette = new QLabel(QString("Tons MAJEURS     Tons MINEURS"), &fenetre);
  etiquette->setFont(sans);
  etiquette->move(32, 20);

  if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
    const QRect r = ecran->geometry();
    fenetre.move(r.x() + (r.width() - 640) / 2, r.y() + (r.height() - 480) / 2);
  }
  fenetre.show();
  return QApplication::exec();
}
