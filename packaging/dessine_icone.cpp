// Writes the program icon into a hicolor icon theme tree:
//   dessine-icone <folder> <id> <size>...
// writes <folder>/hicolor/<size>x<size>/apps/<id>.png for each size, each
// drawn for its size, and <folder>/hicolor/scalable/apps/<id>.svg.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "IconeTheme.h"

namespace {
// The scalable icon is the drawing on the grid of the largest size, where
// every detail of the design is present.
constexpr int grilleSvg = 256;

bool ecrit(const QString& chemin, const QByteArray& contenu) {
  QFile f(chemin);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenu) == contenu.size() && f.flush();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <folder> <id> <size>...\n", argv[0]);
    return 2;
  }
  const QString dossier = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  const DessinIcone dessin = dessinPour(id);
  for (int i = 3; i < argc; ++i) {
    const int taille = std::atoi(argv[i]);
    const QString sousDossier = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dossier).arg(taille);
    if (taille < 16 || taille > 1024 || !QDir().mkpath(sousDossier) ||
        !iconeTheme(taille, dessin).save(QStringLiteral("%1/%2.png").arg(sousDossier, id), "PNG")) {
      std::fprintf(stderr, "cannot write the %s px icon\n", argv[i]);
      return 1;
    }
  }
  const QString scalable = QStringLiteral("%1/hicolor/scalable/apps").arg(dossier);
  if (!QDir().mkpath(scalable) ||
      !ecrit(QStringLiteral("%1/%2.svg").arg(scalable, id), iconeSvg(grilleSvg, dessin).toUtf8())) {
    std::fprintf(stderr, "cannot write the scalable icon\n");
    return 1;
  }
  return 0;
}
