#pragma once
// The application's window icon set to `icone` while the guard lives, then put
// back as it was, so a test that fails half-way leaves the next test the icon
// it found.
#include <QApplication>
#include <QIcon>

class IconeEnPlace {
 public:
  explicit IconeEnPlace(const QIcon& icone = QIcon()) : avant_(QApplication::windowIcon()) {
    QApplication::setWindowIcon(icone);
  }
  ~IconeEnPlace() { QApplication::setWindowIcon(avant_); }
  IconeEnPlace(const IconeEnPlace&) = delete;
  IconeEnPlace& operator=(const IconeEnPlace&) = delete;

 private:
  QIcon avant_;
};
