#include "AttenteQt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <thread>

#include "DemandeFin.h"

namespace {
using namespace std::chrono_literals;

// The events through which a user acts on the window.
bool estEntree(const QEvent& e) {
  switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// A close request of the window system (not the program's own close()).
bool estDemandeFermeture(QObject* cible, const QEvent& e) {
  if (e.type() != QEvent::Close || !e.spontaneous()) return false;
  if (cible->isWindowType()) return true;
  return cible->isWidgetType() && static_cast<QWidget*>(cible)->isWindow();
}

// Lifts the hold for a while and puts it back, exceptions included.
class Leve {
 public:
  explicit Leve(bool& retient) : retient_(retient), avant_(retient) { retient_ = false; }
  ~Leve() { retient_ = avant_; }
  Leve(const Leve&) = delete;
  Leve& operator=(const Leve&) = delete;

 private:
  bool& retient_;
  bool avant_;
};

std::chrono::nanoseconds maintenant() { return std::chrono::steady_clock::now().time_since_epoch(); }
}  // namespace

RetenueEntrees::RetenueEntrees() = default;

RetenueEntrees& RetenueEntrees::instance() {
  // Owned by the application, so a test that makes a new application gets a
  // new filter installed on it.
  static QPointer<RetenueEntrees> filtre;
  if (filtre.isNull()) {
    filtre = new RetenueEntrees;
    if (auto* app = QCoreApplication::instance()) {
      filtre->setParent(app);
      app->installEventFilter(filtre);
    }
  }
  return *filtre;
}

bool RetenueEntrees::eventFilter(QObject* cible, QEvent* evenement) {
  if (!retient_) return false;
  if (estDemandeFermeture(cible, *evenement)) {
    evenement->ignore();  // the window stays open for now
    retenus_.push_back({cible, nullptr, {}});
    return true;
  }
  if (!estEntree(*evenement)) return false;
  retenus_.push_back({cible, std::unique_ptr<QEvent>(evenement->clone()), {}});
  return true;
}

void RetenueEntrees::livre(Retenu& r) {
  if (r.cible.isNull()) return;
  if (r.appui) {
    // Pressed again through the one door of presses, which judges it as it
    // stands now (hidden meanwhile: nothing).
    r.appui();
    return;
  }
  if (!r.evenement) {
    if (auto* w = qobject_cast<QWidget*>(r.cible.data())) {
      w->close();
    } else if (auto* fenetre = qobject_cast<QWindow*>(r.cible.data())) {
      fenetre->close();
    }
    return;
  }
  // A click on a button that has been hidden meanwhile would, in a real
  // window, land on what lies under it: nothing.
  if (auto* w = qobject_cast<QWidget*>(r.cible.data()); w != nullptr && !w->isVisible()) return;
  QCoreApplication::sendEvent(r.cible.data(), r.evenement.get());
}

void RetenueEntrees::retiensAppui(QObject* cible, std::function<void()> repete) {
  retenus_.push_back({cible, nullptr, std::move(repete)});
}

void RetenueEntrees::relache(bool maintenant) {
  // Taken out first: a handler run from here may hold input of its own.
  auto liste = std::move(retenus_);
  retenus_.clear();
  for (auto& r : liste) {
    if (maintenant) {
      livre(r);
    } else {
      // Queued behind whatever is already waiting; delivered once the event
      // loop runs again, and held anew if a figure sounds by then.
      auto partage = std::make_shared<Retenu>(std::move(r));
      QMetaObject::invokeMethod(this, [this, partage] { livre(*partage); }, Qt::QueuedConnection);
    }
  }
}

void RetenueEntrees::pendantPompage(const std::function<void()>& pompe) {
  const Leve leve(retient_);
  relache(true);
  pompe();
}

Retenue::Retenue() : avant_(RetenueEntrees::instance().retient_) { RetenueEntrees::instance().retient_ = true; }

Retenue::~Retenue() {
  auto& r = RetenueEntrees::instance();
  r.retient_ = avant_;
  if (!avant_) r.relache(false);
}

void dortEnPompant(std::chrono::nanoseconds echeance) {
  // Pumping stops this far from the deadline; a paint never makes a note longer.
  constexpr auto marge = std::chrono::nanoseconds(6ms);
  constexpr auto pas = std::chrono::nanoseconds(4ms);
  // Only the GUI thread holds input and pumps the window's messages; any
  // other thread (the first shuffle's, waiting on the clock) just sleeps.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() == app->thread()) {
    const Retenue retenue;
    while (echeance - maintenant() > marge) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      const auto reste = echeance - maintenant() - marge;
      if (reste > 0ns) std::this_thread::sleep_for(std::min(reste, pas));
    }
  }
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(echeance)));
}

void pauseEntreAccords(const std::function<void()>& pompe, const std::function<bool()>& fenetreFermee) {
  if (QCoreApplication::instance() == nullptr) return;
  RetenueEntrees::instance().pendantPompage(
      pompe ? pompe : [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
  if (fenetreFermee && fenetreFermee()) demandeFin();
}
