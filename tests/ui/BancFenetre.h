#pragma once
// The window as a user meets it, for the cycle and menu tests: real widgets
// on the offscreen platform, virtual time, the recording MIDI back end and a
// temporary HOME for the results file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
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
#include "DossierTemporaire.h"
#include "EnregistreurMidi.h"
#include "EnPlace.h"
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
    // Readable by the unprivileged child of the read-only file tests, as a
    // home folder is.
    namespace fs = std::filesystem;
    fs::create_directories(dossier);
    fs::permissions(dossier, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    creeMidi();
    fenetre = std::make_unique<TForm1>();
    fenetre->move(0, 0);
    fenetre->show();
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    midi->clear();
  }

  // The window goes first, while the clock and the output it uses are still
  // there; the guards below then close Midi and put back what was there.
  void TearDown() override {
    virt.pendantSommeil = nullptr;
    virt.pendantPause = nullptr;
    fenetre.reset();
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

  // Pressed as a screen reader presses it: the button's accessible press
  // action, which Qt animates for 100 ms on its own timer before the click
  // lands. That timer is the toolkit's, outside the program's clock, so the
  // landing is waited for (bounded), events running meanwhile.
  static void presseAccessible(QAbstractButton* b) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    if (b->isDown()) {
      EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 2000)) << "the press never landed";
    }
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

  // A folder no other run can have left behind: a death test's child ends
  // without its TearDown, and a later process may get the same process id.
  DossierTemporaire temporaire{"cycle"};
  std::filesystem::path dossier = temporaire.chemin;
  const VariableEnPlace home{"HOME", dossier.string()};
  SystemeEssai virt;
  const SystemeInstalle systemeInstalle{virt};
  EnregistreurEnPlace enregistreur;
  EnregistreurMidi* midi = &*enregistreur;
  std::unique_ptr<TForm1> fenetre;
};
