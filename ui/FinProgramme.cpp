#include "FinProgramme.h"

#include "DemandeFin.h"
#include "TForm1.h"
#include "Umidi.h"

void termineProgramme(std::unique_ptr<TForm1>& fenetre) {
  demandeFin();

  // What must still be written goes here, while the window and its series
  // state still exist. Today the exit button writes the series' line itself,
  // before it closes the window; the other ways out write nothing.

  fenetre.reset();
  fermeMidi();  // releases any note still sounding, then closes; safe twice
}
