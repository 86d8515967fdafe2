#pragma once
// The application object: an error escaping any event is shown in the
// standard error box and the message loop goes on. When it is asked to quit
// (the session manager's quit at the end of a session, a signal), the end of
// the program is requested before its windows are closed, so that the main
// window knows the close is not the desktop's.
#include <QApplication>

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* destinataire, QEvent* evenement) override;

 protected:
  bool event(QEvent* evenement) override;
};
