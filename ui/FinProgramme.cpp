#include "FinProgramme.h"

#include <QApplication>

#include "DemandeFin.h"
#include "TForm1.h"
#include "Umidi.h"

void termineProgramme(std::unique_ptr<TForm1>& fenetre) {
  demandeFin();

  // What must still be written goes here, while the window and its series
  // state still exist. The exit button writes the series' line itself, before
  // it closes the window; every other way out (a close by the desktop, the
  // session's end, a signal) has it written here, once.
  if (fenetre) fenetre->termineSerieEnPartant();

  fenetre.reset();
  fermeMidi();  // releases any note still sounding, then closes; safe twice
}

void arreteSurSignal() {
  demandeFin();
  QApplication::closeAllWindows();
  QApplication::quit();
}
