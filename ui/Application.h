#pragma once
// The application object: an error escaping any event is shown in the
// standard error box and the message loop goes on.
#include <QApplication>

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* destinataire, QEvent* evenement) override;
};
