// The question cycle: ask, answer, give up, replay.
//
// Every handler that plays holds user input for its whole run (Retenue):
// clicks made while a figure sounds are handled once the handler has
// returned, in the state it left. Only the avalanche lets messages run, in
// the pause before each of its chords.
#include <string>

#include "AttenteQt.h"
#include "Audition.h"
#include "CarnetReponses.h"
#include "Chrono.h"
#include "Controles.h"
#include "Focus.h"
#include "Serie.h"
#include "Systeme.h"
#include "TForm1.h"
#include "Tirage.h"
#include "Tonalites.h"
#include "Umidi.h"

void TForm1::BitBtn1Click(QObject* /*Sender*/) {
  const Retenue retenue;
  const auto cetteQuestion = ++generation;
  etat.repondu = false;
  Label9->setText(std::string());
  ordrePret();
  prendTon(etat, systeme());
  ++etat.questions;
  carnet->note(etat, systeme(), GenreEvenement::question);
  affiche();
  etat.tonique = toniqueDe(etat.ton);
  etat.renversement = hasard(systeme(), 3);
  Audition();
  // An avalanche lets other handlers run in its pauses. After another ask, a
  // reset or the exit, this question no longer belongs to the series shown:
  // marking it waiting would count it against a series that never asked it.
  if (generation != cetteQuestion || sortieDemandee) return;
  cacheSansFocus(*BitBtn1, *this);
  BitBtn4->setEnabled(true);
  BitBtn4->show();
  BitBtn3->show();
  etat.enattente = true;
  maj();
  marqueDebut(etat);
}

void TForm1::BitBtn2Click(QObject* /*Sender*/) {}

void TForm1::BitBtn3Click(QObject* /*Sender*/) {
  const Retenue retenue;
  maj();
  marqueFin(etat);
  carnet->note(etat, systeme(), GenreEvenement::abandon);
  ++etat.abandons;
  etat.enattente = false;
  BitBtn1->show();
  affiche();
  note();
  cacheSansFocus(*BitBtn3, *this);
  Label9->setText(std::string(tonalite(etat.ton).nom));
  Midi->Hasard();
}

void TForm1::BitBtn4Click(QObject* /*Sender*/) {
  const Retenue retenue;
  carnet->note(etat, systeme(), GenreEvenement::reecoute);
  // Cleared so that a replayed avalanche sounds again after an answer click;
  // the other exercises do not read it.
  etat.repondu = false;
  Audition();
}

void TForm1::Audition() {
  ::Audition(etat, [this](const std::string& texte) { Label9->setText(texte); });
}

void TForm1::avalanchesmaj(std::int32_t cle) { ::avalanchesmaj(etat, cle); }

void verifie(std::int32_t key) {
  TForm1* const f = Form1;
  if (f == nullptr) return;
  const Retenue retenue;
  EtatSerie& e = f->etat;
  e.repondu = true;
  if (!e.enattente) return;
  if (key == e.ton) {
    f->maj();
    marqueFin(e);
    f->carnet->note(e, systeme(), GenreEvenement::juste, key);
    Midi->Bravo();
    ++e.justes;
    f->affiche();
    cacheSansFocus(*f->BitBtn3, *f);
    e.enattente = false;
    f->BitBtn1->show();
    f->note();
  } else {
    f->carnet->note(e, systeme(), GenreEvenement::fausse, key);
    Midi->Erreur();
    ++e.fausses;
    f->affiche();
    f->note();
  }
}

void TForm1::Button1Click(QObject* /*Sender*/) { verifie(1); }
void TForm1::Button2Click(QObject* /*Sender*/) { verifie(2); }
void TForm1::Button3Click(QObject* /*Sender*/) { verifie(3); }
void TForm1::Button4Click(QObject* /*Sender*/) { verifie(4); }
void TForm1::Button5Click(QObject* /*Sender*/) { verifie(5); }
void TForm1::Button6Click(QObject* /*Sender*/) { verifie(6); }
void TForm1::Button7Click(QObject* /*Sender*/) { verifie(7); }
void TForm1::Button8Click(QObject* /*Sender*/) { verifie(8); }
void TForm1::Button9Click(QObject* /*Sender*/) { verifie(9); }
void TForm1::Button10Click(QObject* /*Sender*/) { verifie(10); }
void TForm1::Button11Click(QObject* /*Sender*/) { verifie(11); }
void TForm1::Button12Click(QObject* /*Sender*/) { verifie(12); }
void TForm1::Button13Click(QObject* /*Sender*/) { verifie(13); }
void TForm1::Button14Click(QObject* /*Sender*/) { verifie(14); }
void TForm1::Button15Click(QObject* /*Sender*/) { verifie(15); }
void TForm1::Button16Click(QObject* /*Sender*/) { verifie(16); }
void TForm1::Button17Click(QObject* /*Sender*/) { verifie(17); }
void TForm1::Button18Click(QObject* /*Sender*/) { verifie(18); }
void TForm1::Button19Click(QObject* /*Sender*/) { verifie(19); }
void TForm1::Button20Click(QObject* /*Sender*/) { verifie(20); }
void TForm1::Button21Click(QObject* /*Sender*/) { verifie(21); }
void TForm1::Button22Click(QObject* /*Sender*/) { verifie(22); }
void TForm1::Button23Click(QObject* /*Sender*/) { verifie(23); }
void TForm1::Button24Click(QObject* /*Sender*/) { verifie(24); }
