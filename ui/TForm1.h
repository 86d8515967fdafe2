#pragma once
// The program's one window: the answer buttons, the play, give-up, replay and
// exit buttons, the settings button and its menu, and the labels that show the
// exercise, the level, the score and the messages. It owns the series state.
#include <QWidget>
#include <cstdint>
#include <memory>

#include "EtatSerie.h"

class CarnetReponses;
class OrdreEnFond;

class QAction;
class QCloseEvent;
class QMenu;
class QObject;
class QPlainTextEdit;
class QPushButton;
class Etiquette;
class BoutonImage;
class Cadre;
class Panneau;

class TForm1 : public QWidget {
 public:
  // How FormCreate gets the first series' key order: shuffled there and
  // then, or (the program's start, on the real clock) on a thread of its
  // own while the window is built and shown, handed over before the order
  // is first read or replaced (ordrePret).
  enum class PremierOrdre { surPlace, enFond };
  // Builds every control with its look, then runs FormCreate.
  explicit TForm1(QWidget* parent = nullptr, PremierOrdre premier = PremierOrdre::surPlace);
  ~TForm1() override;

  // Components, in the order of their declaration.
  BoutonImage* BitBtn1 = nullptr;  // play
  BoutonImage* BitBtn2 = nullptr;  // never shown
  BoutonImage* BitBtn3 = nullptr;  // give up
  BoutonImage* BitBtn4 = nullptr;  // replay
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* Button9 = nullptr;
  QPushButton* Button10 = nullptr;
  QPushButton* Button11 = nullptr;
  QPushButton* Button12 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Ascendants1 = nullptr;
  QAction* Descendants1 = nullptr;
  QAction* Ascendantsetdescendants1 = nullptr;
  QAction* Simultans1 = nullptr;
  QPushButton* Button13 = nullptr;
  Etiquette* Label1 = nullptr;  // exercise
  Etiquette* Label2 = nullptr;  // level
  Etiquette* Label3 = nullptr;  // questions
  Etiquette* Label4 = nullptr;  // right answers
  QAction* Facile4intervalles1 = nullptr;
  QAction* Moyen8intervalles1 = nullptr;
  QAction* Difficile12intervalles1 = nullptr;
  QAction* SurMesure1 = nullptr;
  Panneau* Panel1 = nullptr;
  Cadre* Bevel1 = nullptr;
  Etiquette* Label5 = nullptr;  // wrong answers
  Etiquette* Label6 = nullptr;  // give-ups
  Etiquette* Label7 = nullptr;  // average reflection time
  Etiquette* Label8 = nullptr;  // grade
  Cadre* Bevel2 = nullptr;
  Etiquette* Label9 = nullptr;  // message line
  QAction* N2 = nullptr;
  QAction* Choixdutimbre1 = nullptr;
  QAction* Barmezro1 = nullptr;
  QAction* N1 = nullptr;
  BoutonImage* BitBtn5 = nullptr;  // exit
  Cadre* Bevel3 = nullptr;
  QPushButton* Button14 = nullptr;
  QPushButton* Button15 = nullptr;
  QPushButton* Button16 = nullptr;
  QPushButton* Button17 = nullptr;
  QPushButton* Button18 = nullptr;
  QPushButton* Button19 = nullptr;
  QPushButton* Button20 = nullptr;
  QPushButton* Button21 = nullptr;
  QPushButton* Button22 = nullptr;
  QPushButton* Button23 = nullptr;
  QPushButton* Button24 = nullptr;
  QPushButton* Button25 = nullptr;  // "Paramètres"
  // A hidden memo the window never shows: built when first asked for, so that
  // its text layout (and the default font it loads) costs the first frame
  // nothing. Stacked and tabbed after Button25, as if built with the others.
  QPlainTextEdit* Memo1();
  Etiquette* Label10 = nullptr;  // column headings
  Etiquette* Label11 = nullptr;  // title banner
  Etiquette* Label12 = nullptr;  // "Le LA est donné"

  // The state of the series in progress.
  EtatSerie etat;
  // Every event of a question, kept in the answers journal.
  std::unique_ptr<CarnetReponses> carnet;

  // Answer button of key 1..24.
  QPushButton* boutonReponse(int cle) const;

  // Start of the first series.
  void FormCreate(QObject* Sender = nullptr);
  // Reset of the series, and the key order.
  void init();
  // The series code in core/ shuffles through the free ::permute, as it has no window to call.
  void permute(std::int32_t count);
  // Clock, grade and score display.
  void maj();
  void note();
  void affiche();
  // Playing the question.
  void Audition();
  // Audition in sound/ plays exercise 6 through the free ::avalanchesmaj, as sound/ has no window to call.
  void avalanchesmaj(std::int32_t cle);

  // The question cycle.
  void BitBtn1Click(QObject* Sender = nullptr);  // ask
  void BitBtn2Click(QObject* Sender = nullptr);  // does nothing
  void BitBtn3Click(QObject* Sender = nullptr);  // give up
  void BitBtn4Click(QObject* Sender = nullptr);  // replay
  // Answer buttons: ButtonNClick judges key N, captioned tonalite(N).legende (Tonalites.h).
  void Button1Click(QObject* Sender = nullptr);
  void Button2Click(QObject* Sender = nullptr);
  void Button3Click(QObject* Sender = nullptr);
  void Button4Click(QObject* Sender = nullptr);
  void Button5Click(QObject* Sender = nullptr);
  void Button6Click(QObject* Sender = nullptr);
  void Button7Click(QObject* Sender = nullptr);
  void Button8Click(QObject* Sender = nullptr);
  void Button9Click(QObject* Sender = nullptr);
  void Button10Click(QObject* Sender = nullptr);
  void Button11Click(QObject* Sender = nullptr);
  void Button12Click(QObject* Sender = nullptr);
  void Button13Click(QObject* Sender = nullptr);
  void Button14Click(QObject* Sender = nullptr);
  void Button15Click(QObject* Sender = nullptr);
  void Button16Click(QObject* Sender = nullptr);
  void Button17Click(QObject* Sender = nullptr);
  void Button18Click(QObject* Sender = nullptr);
  void Button19Click(QObject* Sender = nullptr);
  void Button20Click(QObject* Sender = nullptr);
  void Button21Click(QObject* Sender = nullptr);
  void Button22Click(QObject* Sender = nullptr);
  void Button23Click(QObject* Sender = nullptr);
  void Button24Click(QObject* Sender = nullptr);

  // The settings menu and the exit button.
  void Button25Click(QObject* Sender = nullptr);                  // "Paramètres": opens the menu
  void Ascendants1Click(QObject* Sender = nullptr);               // "Accords arpégés"
  void Descendants1Click(QObject* Sender = nullptr);              // "Accords plaqués"
  void Ascendantsetdescendants1Click(QObject* Sender = nullptr);  // "Renversements arpégés"
  void Simultans1Click(QObject* Sender = nullptr);                // "Renversements plaqués"
  void N2Click(QObject* Sender = nullptr);                        // "Fin de phrases"
  void N1Click(QObject* Sender = nullptr);                        // "Avalanches"
  void Moyen8intervalles1Click(QObject* Sender = nullptr);        // "-> 3 altérations à l'armure": level 1
  void Difficile12intervalles1Click(QObject* Sender = nullptr);   // "Toutes les armures": level 2
  void Barmezro1Click(QObject* Sender = nullptr);                 // "Barème à zéro": a new series
  void BitBtn5Click(QObject* Sender = nullptr);                   // exit

  // Appends the series' line to the results file. On failure shows the
  // error box and returns false: the calling command then stops there.
  bool Sauveresul();

  // Counts the asks and the resets: an ask whose avalanche let another ask or
  // a reset run in its pauses does not finish over the newer state.
  std::uint64_t generation = 0;
  // The exit button has written the series' line and closed the window.
  bool sortieDemandee = false;
  // Closed by the desktop (window manager, task bar, task switcher) before
  // the program asked for its end: the user is still there to read an error
  // box. A signal and the session's end ask for the end first.
  bool fermeeParLeBureau = false;

  // The end of the program other than through the exit button: writes the
  // series' line, if a question was asked and the exit button has not
  // written it. Tried once: a failure goes to stderr with the line, and the
  // error box shows only after a close by the desktop, never after a signal
  // or the session's end. The program ends whatever happens.
  void termineSerieEnPartant();

 protected:
  // Every close is accepted (the desktop is never refused); the ones the
  // program did not ask for are the desktop's.
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* memo_ = nullptr;
  void construitMenu();  // PopupMenu1 and its twelve items, wired
  // The labels and the question's buttons at rest, after a reset.
  void auRepos();
  // Puts the first order shuffled on its own thread into etat, once.
  void ordrePret();

  PremierOrdre premier_;
  std::unique_ptr<OrdreEnFond> ordreEnFond_;
};

// The main window, from its creation to the end of the program.
extern TForm1* Form1;
// Whether the main window exists and has been closed (hidden): the program is ending.
bool fenetrePrincipaleFermee();

// Judges a click on answer button `key` (1..24), reaching the window through Form1.
void verifie(std::int32_t key);
