#pragma once
// The window as a user meets it, for the cycle and menu tests: real widgets
// on the offscreen platform, virtual time, the recording MIDI back end and a
// temporary HOME for the results file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AttenteQt.h"
#include "Controles.h"
#include "EnregistreurMidi.h"
#include "SystemeVirtuel.h"
#include "TForm1.h"
#include "Tonalites.h"
#include "Umidi.h"

// Virtual time, with two doors for a test to act while the program is busy:
// after each sleep (a click made while a figure sounds) and in the
// avalanche's pause before a chord (where the window handles its messages).
class SystemeEssai : public SystemeVirtuel {
 public:
  std::function<void()> pendantSommeil;
  std::function<void()> pendantPause;

  void dormir(int ms) override {
    SystemeVirtuel::dormir(ms);
    if (pendantSommeil) pendantSommeil();
  }
  void dormirJusqua(std::chrono::nanoseconds echeance) override {
    SystemeVirtuel::dormirJusqua(echeance);
    if (pendantSommeil) pendantSommeil();
  }
  // What the window's system does in that pause, with the test's action
  // standing for the user's.
  void traiteMessages() override {
    pauseEntreAccords(
        [this] {
          SystemeVirtuel::traiteMessages();
          if (pendantPause) pendantPause();
          QCoreApplication::processEvents();
        },
        fenetrePrincipaleFermee);
  }
};

class BancFenetre : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier = std::filesystem::temp_directory_path() /
              ("cycle-" + std::to_string(::getpid()) + "-" + std::to_string(compteur++));
    std::filesystem::create_directories(dossier);
    ::setenv("HOME", dossier.c_str(), 1);
    installeSysteme(virt);
    midi = &utiliseEnregistreur();
    creeMidi();
    fenetre = std::make_unique<TForm1>();
    fenetre->move(0, 0);
    fenetre->show();
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    midi->clear();
  }

  void TearDown() override {
    virt.pendantSommeil = nullptr;
    virt.pendantPause = nullptr;
    fenetre.reset();
    fermeMidi();
    static SystemeVirtuel repos;
    installeSysteme(repos);
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
  }

  TForm1& f() { return *fenetre; }
  EtatSerie& e() { return fenetre->etat; }

  void clique(QWidget* w, Qt::MouseButton bouton = Qt::LeftButton) { QTest::mouseClick(w, bouton); }
  // Lets everything that waits in the event queue run, as the loop does once
  // a handler has returned.
  static void laisseTourner() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // One question, asked through the play button.
  void pose() { clique(f().BitBtn1); }
  void repondJuste() { clique(f().boutonReponse(e().ton)); }
  void repondFaux() { clique(f().boutonReponse(e().ton % 24 + 1)); }

  std::filesystem::path fichierResultats() const { return dossier / "Solfegarium" / "Résultats.txt"; }
  // The results file's lines, Windows-1252 read back as UTF-8.
  std::vector<std::string> lignesResultats() const {
    std::ifstream in(fichierResultats(), std::ios::binary);
    std::stringstream brut;
    brut << in.rdbuf();
    const QString texte = QString::fromLatin1(QByteArray::fromStdString(brut.str()));
    std::vector<std::string> lignes;
    for (const auto& l : texte.split("\r\n", Qt::SkipEmptyParts)) lignes.push_back(l.toStdString());
    return lignes;
  }

  // The Note On numbers recorded from message `depuis` on.
  std::vector<int> notesDepuis(std::size_t depuis) const {
    std::vector<int> notes;
    for (std::size_t i = depuis; i < midi->messages.size(); ++i)
      if ((midi->messages[i].statut & 0xF0) == 0x90 && midi->messages[i].donnee2 > 0)
        notes.push_back(midi->messages[i].donnee1);
    return notes;
  }

  // Moves virtual time so that the next clock reading lies `secondes` whole
  // clock seconds after the question began to wait (half a second into it).
  void attendSecondesDepuisDebut(int secondes) {
    const std::int64_t lectureDebut = (static_cast<std::int64_t>(e().debut) - 36000) * 1000;
    const std::int64_t cible = lectureDebut + secondes * 1000 + 500;
    virt.avanceMs(cible - virt.maintenantMs());
  }

  SystemeEssai virt;
  EnregistreurMidi* midi = nullptr;
  std::unique_ptr<TForm1> fenetre;
  std::filesystem::path dossier;
  static inline int compteur = 0;
};

// gtest_discover_tests runs the binary without a display.
inline int principal(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says, at every menu, what it cannot do.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
