// Start-up and end of the program. A guard on the display comes first
// (GardeAffichage.h: until the window is shown, no display means one line and
// status 1), then the application object, which connects to the display (it
// is no window, but a message box needs it). Then the MIDI output is readied
// on the output's worker (the embedded synthesiser's audio output opened; the synthesiser itself and its
// soundfont follow behind the shown window) while the main window is built
// and set up by FormCreate, its first key order shuffling on a thread of its
// own. Then the MIDI output is opened (waiting for that worker at most 2 s: a
// sound server that does not answer makes it "no device"), its box thus
// still coming before any window is shown; then the window is shown centred
// and the message loop runs. Once the window's first frame is drawn, the
// soundfont's load goes on and the program's icon is set (a box shown before
// the window sets it first). Every way out then ends in termineProgramme
// (FinProgramme.h).
#include <QByteArray>
#include <QString>
#include <memory>

#include "Application.h"
#include "ArretSignal.h"
#include "FilSortie.h"
#include "FinProgramme.h"
#include "GardeAffichage.h"
#include "Images.h"
#include "Portillon.h"
#include "PolicesEnFond.h"
#include "PremiereImage.h"
#include "ReveilSon.h"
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
  // Fontconfig reads its configuration meanwhile; done before the window's build.
  PolicesEnFond polices;
  // Until the window is shown, a display that cannot be reached or is lost
  // ends the program with one line and status 1.
  GardeAffichage garde;
  Application app(argc, argv);
  // The program's icon: on the application once the window's first frame is
  // drawn (below), or before a message box that comes first.
  SystemeQt systemeQt(fenetrePrincipaleFermee, poseIconeApplication);
  installeSysteme(systemeQt);
  // The output's life, for the whole run: its worker reads the steady clock
  // and writes stderr through journal(), never this stack (FilSortie.h). It
  // outlives Midi and everything that plays; its end waits at most 1 s.
  FilSortie sortie;
  // The synthesiser's soundfont loads behind the window's first frame
  // (Portillon.h); the output's preparation, which decides whether there is
  // an instrument, does not wait. Started once the application object has set
  // the locale and the environment as it needs (that thread reads both:
  // PulseAudio, ALSA).
  retiensChargements();
  PreparationMidi preparation(sortie);
  Application::setApplicationName("tonalites");
  Application::setApplicationDisplayName(QString::fromUtf8("Reconnaissance auditive de tonalités"));
  Application::setDesktopFileName("fr.tonalites.Tonalites");  // matches the installed desktop entry

  // SIGTERM, SIGHUP and SIGINT end the program like closing the window, the
  // series' line written at the end; a running avalanche stops at its next
  // chord. Closing every window also ends a message box shown before the
  // loop has started.
  ArretSurSignal arret(arreteSurSignal);

  polices.attends();
  // Built and set up, not shown yet; its first key order shuffles meanwhile.
  auto fenetre = std::make_unique<TForm1>(nullptr, TForm1::PremierOrdre::enFond);
  creeMidi(&sortie);                          // waits for the preparation (at most 2 s); may show its box
  ReveilSon reveil(sortie);                   // the audio output, closed while idle, opens ahead of a figure
  int code = 0;
  {
    // At the latest on the way out.
    ApresPremiereImage chargement(*fenetre, [] {
      libereChargements();
      poseIconeApplication();
    });
    if (!arret.recu()) {
      fenetre->show();
      garde.fin();
      code = Application::exec();
    }
  }
  termineProgramme(fenetre);
  return code;
}
