// The message boxes and the message pump with the real toolkit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "IconeEnPlace.h"
#include "Images.h"
#include "SystemeQt.h"

namespace {

struct BoiteVue {
  QString texte;
  QMessageBox::Icon icone = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  int boutons = 0;
  bool modale = false;
  QIcon iconeFenetre;
};

// Reads the modal box once it is up, then presses its OK button.
BoiteVue litEtFerme(const std::function<void()>& montre) {
  BoiteVue vue;
  QTimer minuteur;
  minuteur.setInterval(10);
  QObject::connect(&minuteur, &QTimer::timeout, [&] {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (b == nullptr) return;
    vue = {b->text(), b->icon(), b->textFormat(), static_cast<int>(b->buttons().size()), b->isModal(),
           b->windowIcon()};
    b->button(QMessageBox::Ok)->click();
  });
  minuteur.start();
  montre();
  return vue;
}

TEST(SystemeQt, SimpleBoxHasTheTextAndOneOkButton) {
  SystemeQt s;
  const BoiteVue v = litEtFerme([&] { s.messageSimple("Aucun instrument MIDI n'a été trouvé"); });
  EXPECT_EQ(v.texte, QString::fromUtf8("Aucun instrument MIDI n'a été trouvé"));
  EXPECT_EQ(v.icone, QMessageBox::NoIcon);
  EXPECT_EQ(v.boutons, 1);
  EXPECT_TRUE(v.modale);
}

TEST(SystemeQt, ErrorBoxHasTheErrorIconAndPlainText) {
  SystemeQt s;
  const BoiteVue v = litEtFerme([&] { s.boiteErreur("Impossible d'ouvrir <Résultats.txt>"); });
  EXPECT_EQ(v.texte, QString::fromUtf8("Impossible d'ouvrir <Résultats.txt>"));
  EXPECT_EQ(v.icone, QMessageBox::Critical);
  EXPECT_EQ(v.format, Qt::PlainText);
  EXPECT_EQ(v.boutons, 1);
}

// The program's icon goes on the application before a box that comes before
// any window: the box is made with it.
TEST(SystemeQt, HookRunsBeforeEveryBoxIsMade) {
  int appels = 0;
  const IconeEnPlace sansIcone;
  SystemeQt s({}, [&] {
    ++appels;
    poseIconeApplication();
  });
  const BoiteVue v = litEtFerme([&] { s.boiteErreur("erreur"); });
  EXPECT_EQ(appels, 1);
  EXPECT_TRUE(v.iconeFenetre.availableSizes().contains(QSize(128, 128))) << "the box was made before the hook ran";
  litEtFerme([&] { s.messageSimple("message"); });
  EXPECT_EQ(appels, 2);
}

TEST(SystemeQt, PumpRunsEveryPendingEvent) {
  SystemeQt s;
  int vus = 0;
  QObject cible;
  for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(&cible, [&] { ++vus; }, Qt::QueuedConnection);
  EXPECT_EQ(vus, 0);
  s.traiteMessages();
  EXPECT_EQ(vus, 3);
}

}  // namespace
