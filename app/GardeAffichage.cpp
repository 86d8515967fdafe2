#include "GardeAffichage.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Journal.h"

// After Qt's headers: Xlib's own macros (Bool, None…) would clash with them.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// The guard in force (main thread); the handlers read only the atomics.
GardeAffichage* enCours = nullptr;
std::atomic<bool> actif{false};
std::atomic<QtMessageHandler> precedent{nullptr};
XIOErrorHandler precedentES = nullptr;

// A toolkit message held during the start, with what its context pointed to.
struct Retenu {
  QtMsgType type;
  std::string fichier, fonction, categorie;
  int ligne;
  QString texte;
};
std::mutex verrou;
std::vector<Retenu> retenus;

std::string montre(const char* nom) {
  const char* v = std::getenv(nom);
  return std::string(nom) + "=" + (v != nullptr ? "\"" + std::string(v) + "\"" : "-");
}

[[noreturn]] void sansAffichage() {
  ditSansAffichage();
  _exit(1);  // nothing else runs: the start has built nothing that a user would miss
}

void gestionnaire(QtMsgType type, const QMessageLogContext& c, const QString& m) {
  if (actif.load()) {
    // The platform did not start (no display, a refused or closed connection),
    // or its connection broke before the start was over.
    if (type == QtFatalMsg && m.contains(QLatin1String("platform plugin"))) sansAffichage();
    if (m.contains(QLatin1String("connection broke"))) sansAffichage();
    const std::string_view categorie = c.category != nullptr ? c.category : "";
    if (type != QtFatalMsg && categorie.starts_with("qt.qpa")) {
      std::lock_guard<std::mutex> l(verrou);
      retenus.push_back({type, c.file != nullptr ? c.file : "", c.function != nullptr ? c.function : "",
                         std::string(categorie), c.line, m});
      return;
    }
  }
  if (const QtMessageHandler p = precedent.load()) p(type, c, m);
}

// Xlib's: called when the connection is lost; it must not return.
int erreurES(Display* d) {
  if (actif.load()) sansAffichage();
  return precedentES != nullptr ? precedentES(d) : 0;
}

void premierTour() {
  if (enCours == nullptr) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { if (enCours != nullptr) enCours->fin(); }, Qt::QueuedConnection);
}

bool connexionXRompue() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr && x11->connection() != nullptr && xcb_connection_has_error(x11->connection()) != 0;
}

}  // namespace

void ditSansAffichage() {
  journal("Aucun affichage graphique utilisable : la fenêtre ne peut pas s'ouvrir. / No graphical display "
          "available: the window cannot open. (" +
          montre("DISPLAY") + ", " + montre("WAYLAND_DISPLAY") + ")");
}

GardeAffichage::GardeAffichage(Fin quand) {
  // A display that closes its socket while the toolkit writes to it must end
  // in the line below, not in SIGPIPE's silent death (status 141): the write
  // then fails, and the toolkit reports the broken connection. The program
  // writes to no pipe whose reader's end should stop it.
  std::signal(SIGPIPE, SIG_IGN);
  enCours = this;
  actif = true;
  precedent = qInstallMessageHandler(gestionnaire);
  precedentES = XSetIOErrorHandler(erreurES);
  if (quand == Fin::premierTour) qAddPreRoutine(premierTour);  // at once if the application object exists
}

GardeAffichage::~GardeAffichage() { fin(); }

void GardeAffichage::fin() {
  if (enCours != this) return;
  if (QCoreApplication::instance() != nullptr && connexionXRompue()) sansAffichage();
  actif = false;
  qInstallMessageHandler(precedent.load());
  XSetIOErrorHandler(precedentES);
  enCours = nullptr;
  std::vector<Retenu> r;
  {
    std::lock_guard<std::mutex> l(verrou);
    r.swap(retenus);
  }
  for (const Retenu& m : r) {
    const QMessageLogContext c(m.fichier.c_str(), m.ligne, m.fonction.c_str(), m.categorie.c_str());
    if (const QtMessageHandler p = precedent.load()) p(m.type, c, m.texte);
  }
}
