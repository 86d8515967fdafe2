#pragma once
// While a figure sounds the program does not handle user input: clicks, key
// presses and close requests wait and are handled afterwards, in order, in
// the state the running handler has left. Unlike a frozen window it keeps
// painting meanwhile, so "Voici le LA" is seen while the A sounds and the
// desktop never takes the program for hung.
//
// Three doors bring input in. Input from the window system waits in Qt's own
// queue while the sleep pumps with ExcludeUserInputEvents. Input that reaches
// the application another way (sent or posted directly) is caught by one
// application-wide filter and handed back once the hold ends. A press that
// comes as no input event at all (a screen reader's action, which Qt turns
// into a click on a timer) is held by the press itself (Pression.h) and
// handed back here, in order with the rest.
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QEvent;

class RetenueEntrees : public QObject {
 public:
  // The one filter, installed on the application at its first use.
  static RetenueEntrees& instance();

  // Whether input reaching the application now is held.
  bool retient() const { return retient_; }
  // How many input events wait to be handed back.
  std::size_t enAttente() const { return retenus_.size(); }

  // Runs `pompe` with the hold lifted: the held input is handled first, in
  // order, then whatever `pompe` lets run goes through as usual. This is the
  // avalanche's pause between two chords.
  void pendantPompage(const std::function<void()>& pompe);

  // Holds a press that reached `cible` while input is held: `repete` presses
  // it again once the hold ends, in order with the held input, if `cible`
  // still exists by then.
  void retiensAppui(QObject* cible, std::function<void()> repete);

 protected:
  bool eventFilter(QObject* cible, QEvent* evenement) override;

 private:
  friend class Retenue;
  RetenueEntrees();
  struct Retenu {
    QPointer<QObject> cible;
    std::unique_ptr<QEvent> evenement;  // nullptr and no appui: a held close request
    std::function<void()> appui;        // a held press, pressed again
  };
  void relache(bool maintenant);
  void livre(Retenu& r);
  bool retient_ = false;
  std::vector<Retenu> retenus_;
};

// Holds user input for its lifetime (nestable). When the outermost hold ends
// the held input is posted back in order, so it runs once the handler in
// progress has returned to the event loop.
class Retenue {
 public:
  Retenue();
  ~Retenue();
  Retenue(const Retenue&) = delete;
  Retenue& operator=(const Retenue&) = delete;

 private:
  bool avant_;
};

// Sleeps until the steady clock reaches `echeance`, input held, letting
// every other event run (paint, window-manager pings) on the way. The last
// few milliseconds are one plain sleep on the absolute deadline, so a note
// keeps its length whatever was painted meanwhile. From any thread but the
// GUI thread, a plain sleep: input and messages are the GUI thread's.
void dortEnPompant(std::chrono::nanoseconds echeance);

// The avalanche's pause before each chord: every pending message runs, held
// input first (see pendantPompage); `pompe` is what lets them run. When
// `fenetreFermee` says the window has been closed meanwhile, the program is
// ending, so the avalanche is asked to stop rather than play on with no window.
void pauseEntreAccords(const std::function<void()>& pompe = {}, const std::function<bool()>& fenetreFermee = {});
