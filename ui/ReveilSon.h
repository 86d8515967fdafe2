#pragma once
// The audio output is closed or corked after a while with nothing sounding;
// a figure is near when the pointer enters the window, a key is pressed or
// the pointer's button goes down (a click plays on the release, 50-150 ms
// later), so the output starts opening or uncorking then, on its worker, and
// the sound server has woken by the click. The filter only asks; it never
// waits and never consumes the event.
#include <QObject>
#include <functional>

class FilSortie;

class ReveilSon : public QObject {
 public:
  // Watches the whole application for its lifetime, on behalf of `sortie`,
  // which outlives it.
  explicit ReveilSon(FilSortie& sortie);
  // Likewise, calling `bientot` where the output would be asked.
  explicit ReveilSon(std::function<void()> bientot);
  ~ReveilSon() override;
  ReveilSon(const ReveilSon&) = delete;
  ReveilSon& operator=(const ReveilSon&) = delete;

 protected:
  bool eventFilter(QObject* cible, QEvent* evenement) override;

 private:
  std::function<void()> bientot_;
};
