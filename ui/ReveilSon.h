#pragma once
// The audio output is closed after a while with nothing sounding; a figure
// is near when the pointer enters the window or a key is pressed, so the
// output starts opening then, on its worker, and is ready by the click. The
// filter only asks; it never waits and never consumes the event.
#include <QObject>

class FilSortie;

class ReveilSon : public QObject {
 public:
  // Watches the whole application for its lifetime, on behalf of `sortie`,
  // which outlives it.
  explicit ReveilSon(FilSortie& sortie);
  ~ReveilSon() override;
  ReveilSon(const ReveilSon&) = delete;
  ReveilSon& operator=(const ReveilSon&) = delete;

 protected:
  bool eventFilter(QObject* cible, QEvent* evenement) override;

 private:
  FilSortie& sortie_;
};
