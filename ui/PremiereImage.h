#pragma once
// Work that the window's first frame does not need runs once that frame is
// drawn: `apres` is called once, queued behind the window's first paint, or
// at the latest when this object goes (every way out of the start).
#include <QObject>
#include <functional>

class QWidget;

class ApresPremiereImage : public QObject {
 public:
  ApresPremiereImage(QWidget& fenetre, std::function<void()> apres);
  ~ApresPremiereImage() override;  // calls apres if not done
  ApresPremiereImage(const ApresPremiereImage&) = delete;
  ApresPremiereImage& operator=(const ApresPremiereImage&) = delete;

 protected:
  bool eventFilter(QObject* cible, QEvent* evenement) override;

 private:
  void appelle();
  QWidget& fenetre_;
  std::function<void()> apres_;
};
