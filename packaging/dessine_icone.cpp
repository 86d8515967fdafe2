// Renders the program icon into a hicolor icon theme tree:
//   dessine-icone <folder> <id> <size>...
// writes <folder>/hicolor/<size>x<size>/apps/<id>.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "Images.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <folder> <id> <size>...\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString dossier = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int taille = std::atoi(argv[i]);
    const QString sousDossier = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dossier).arg(taille);
    if (taille <= 0 || !QDir().mkpath(sousDossier) ||
        !iconeProgramme(taille).save(QStringLiteral("%1/%2.png").arg(sousDossier, id), "PNG")) {
      std::fprintf(stderr, "cannot write the %s px icon\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
