// Start-up and end of the program. The application object comes first (it is
// no window, but a message box needs it), then the MIDI output, whose "no
// device" box thus still comes before any window; then the main window, built
// and set up by FormCreate, shown centred, and the message loop. At the end
// the window goes (and with it the series' note string), then the MIDI output.
#include <QByteArray>
#include <QString>
#include <memory>

#include "Application.h"
#include "ArretSignal.h"
#include "Audition.h"
#include "Images.h"
#include "SystemeQt.h"
#include "TForm1.h"
#include "Umidi.h"

namespace {
// A Wayland client cannot place its own window: unless the user chose a
// platform, run on X11 (XWayland) so that the window still opens centred.
void choisitPlateforme() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  const bool wayland =
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == QByteArray("wayland");
  if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}
}  // namespace

int main(int argc, char** argv) {
  choisitPlateforme();
  Application app(argc, argv);
  Application::setApplicationName("tonalites");
  Application::setApplicationDisplayName(QString::fromUtf8("Reconnaissance auditive de tonalités"));
  Application::setDesktopFileName("fr.tonalites.Tonalites");  // matches the installed desktop entry
  Application::setWindowIcon(iconeApplication());
  SystemeQt systemeQt;
  installeSysteme(systemeQt);

  // SIGTERM and SIGINT end the program like closing the window, without a
  // results line; a running avalanche stops at its next chord. Closing every
  // window also ends a message box shown before the loop has started.
  ArretSurSignal arret([] {
    demandeFin();
    Application::closeAllWindows();
    Application::quit();
  });

  creeMidi();
  int code = 0;
  if (!arret.recu()) {
    auto fenetre = std::make_unique<TForm1>();
    fenetre->show();
    code = Application::exec();
  }
  fermeMidi();
  return code;
}
