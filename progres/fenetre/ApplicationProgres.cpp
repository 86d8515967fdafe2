#include "ApplicationProgres.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "FenetreProgres.h"
#include "Journal.h"

namespace {
// An error escaping an event handler is written to the journal and shown in
// the window's message line; the program goes on.
class ApplicationProgres : public QApplication {
 public:
  ApplicationProgres(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* destinataire, QEvent* evenement) override {
    try {
      return QApplication::notify(destinataire, evenement);
    } catch (const std::exception& e) {
      signale(e.what());
    } catch (...) {
      signale("erreur inconnue");
    }
    return false;
  }

 private:
  static void signale(const std::string& quoi) {
    journal("erreur : " + quoi);
    for (QWidget* w : topLevelWidgets())
      if (auto* f = qobject_cast<FenetreProgres*>(w)) {
        f->message()->setText("Erreur : " + QString::fromStdString(quoi));
        f->message()->setVisible(true);
      }
  }
};
}  // namespace

QTranslator* installeTraductionsQt(QCoreApplication& app) {
  // The window's own texts are French whatever the user's language: the
  // toolkit's have to match them.
  auto* traduction = new QTranslator(&app);
  if (!traduction->load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traduction;
    return nullptr;
  }
  QCoreApplication::installTranslator(traduction);
  return traduction;
}

int lanceFenetreProgres(int argc, char** argv, const std::vector<std::filesystem::path>& fichiers, Systeme& s,
                        std::optional<OrdreDate> ordreRegion) {
  ApplicationProgres app(argc, argv);
  QApplication::setOrganizationName("tonalites");
  QApplication::setApplicationName("tonalites-progres");
  QApplication::setApplicationDisplayName("Progrès — tonalités");
  QApplication::setDesktopFileName("fr.tonalites.Progres");
  if (installeTraductionsQt(app) == nullptr) journal("Textes français de Qt (qtbase_fr.qm) introuvables : ses dialogues restent en anglais.");
  // ~/.config/tonalites/tonalites-progres.conf: the labels given to the learners.
  QSettings reglages;
  FenetreProgres fenetre(optionsDuSysteme(s, ordreRegion), &reglages);
  fenetre.show();
  fenetre.ouvre(fichiers);
  return QApplication::exec();
}
