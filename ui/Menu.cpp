// The settings menu, the exit button and the results line they write.
//
// Every command here ends the series first: its line is written when a
// question was asked in it, while the exercise, the level and the counters
// still describe it. When the line cannot be written the error box is all
// that happens: the series goes on and the window stays open.
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <optional>
#include <string>

#include "Controles.h"
#include "DemandeFin.h"
#include "Exercices.h"
#include "Focus.h"
#include "Journal.h"
#include "LigneResultat.h"
#include "Sauveresul.h"
#include "Systeme.h"
#include "TForm1.h"

namespace {
// The series' line, when a question was asked in it. False: the command stops.
bool termineSerie(TForm1& f) { return f.etat.questions <= 0 || f.Sauveresul(); }

// A new series. An ask whose avalanche is still playing will not finish over
// it, and the focus leaves the buttons that the reset hides.
void nouvelleSerie(TForm1& f) {
  ++f.generation;
  eloigneFocus(*f.BitBtn3, f);
  eloigneFocus(*f.BitBtn4, f);
  f.init();
}

enum class Libelle { avantSerie, apresSerie };

// The exercise items: end the series, set the exercise, start a new series.
// "Fin de phrases" and "Avalanches" write their label after the new series
// has started, the others before; both orders leave the same window.
void choisitExercice(TForm1& f, std::int32_t numero, Libelle quand) {
  if (!termineSerie(f)) return;
  const std::string texte(exercice(numero).libelle);
  f.etat.exercice = numero;
  if (quand == Libelle::avantSerie) f.Label1->setText(texte);
  nouvelleSerie(f);
  f.affiche();
  if (quand == Libelle::apresSerie) f.Label1->setText(texte);
}
}  // namespace

void TForm1::Button25Click(QObject* /*Sender*/) {
  // Top-left corner 28 px left of and 68 px above the button's, on the screen.
  PopupMenu1->popup(Button25->mapToGlobal(QPoint(0, 0)) - QPoint(28, 68));
}

void TForm1::Ascendants1Click(QObject* /*Sender*/) {
  choisitExercice(*this, 1, Libelle::avantSerie);
}

void TForm1::Descendants1Click(QObject* /*Sender*/) {
  choisitExercice(*this, 2, Libelle::avantSerie);
}

void TForm1::Ascendantsetdescendants1Click(QObject* /*Sender*/) {
  choisitExercice(*this, 3, Libelle::avantSerie);
}

void TForm1::Simultans1Click(QObject* /*Sender*/) {
  choisitExercice(*this, 4, Libelle::avantSerie);
}

void TForm1::N2Click(QObject* /*Sender*/) { choisitExercice(*this, 5, Libelle::apresSerie); }

void TForm1::N1Click(QObject* /*Sender*/) { choisitExercice(*this, 6, Libelle::apresSerie); }

void TForm1::Moyen8intervalles1Click(QObject* /*Sender*/) {
  if (!termineSerie(*this)) return;
  Label2->setText(std::string(niveau(1).libelle));
  nouvelleSerie(*this);
  etat.niveau = 1;
}

void TForm1::Difficile12intervalles1Click(QObject* /*Sender*/) {
  if (!termineSerie(*this)) return;
  Label2->setText(std::string(niveau(2).libelle));
  etat.niveau = 2;
  nouvelleSerie(*this);
}

void TForm1::Barmezro1Click(QObject* /*Sender*/) {
  if (!termineSerie(*this)) return;
  nouvelleSerie(*this);
}

void TForm1::BitBtn5Click(QObject* /*Sender*/) {
  // A second click (from an avalanche's pause, before the program has ended)
  // writes nothing more.
  if (sortieDemandee) return;
  if (!termineSerie(*this)) return;
  sortieDemandee = true;
  demandeFin();  // a running avalanche stops at its next chord
  close();
}

namespace {
// Appends the series' line. On failure the error and the line itself go to
// stderr, so that no series is lost without a trace, and the error is
// returned for the box.
std::optional<std::string> ecritLigne(const EtatSerie& etat) {
  auto erreur = ::Sauveresul(etat, systeme(), dossierResultats());
  if (erreur) {
    Systeme& s = systeme();
    journal(*erreur + " Série non enregistrée : " + ligneResultat(etat, s.heureLocale(), s.formats()));
  }
  return erreur;
}
}  // namespace

bool TForm1::Sauveresul() {
  if (const auto erreur = ecritLigne(etat)) {
    systeme().boiteErreur(*erreur);
    return false;
  }
  return true;
}

void TForm1::termineSerieEnPartant() {
  if (sortieDemandee || etat.questions <= 0) return;
  const auto erreur = ecritLigne(etat);
  if (erreur && fermeeParLeBureau) systeme().boiteErreur(*erreur);
}
