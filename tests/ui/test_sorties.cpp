// Every way out of the program keeps the series: the window closed by the
// desktop (at once, or while a figure sounds), the session's end, SIGTERM,
// SIGHUP and SIGINT each have its line written once at the end, and a line
// that cannot be written is never lost without a trace. Each case runs the
// real message loop and the real end of the program, as main does.
#include <unistd.h>

#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "ArretSignal.h"
#include "BancFenetre.h"
#include "DemandeFin.h"
#include "EnPlace.h"
#include "FinProgramme.h"

namespace {

// Everything written to stderr (file descriptor 2) while it lives.
class CaptureErreurs {
 public:
  CaptureErreurs() : fichier_(std::tmpfile()) {
    std::fflush(stderr);
    sauve_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(fichier_), STDERR_FILENO);
  }
  ~CaptureErreurs() {
    std::fflush(stderr);
    ::dup2(sauve_, STDERR_FILENO);
    ::close(sauve_);
    std::fclose(fichier_);
  }
  CaptureErreurs(const CaptureErreurs&) = delete;
  CaptureErreurs& operator=(const CaptureErreurs&) = delete;

  std::string texte() const {
    std::fflush(stderr);
    std::string t;
    char tampon[4096];
    for (off_t pos = 0;;) {
      const ssize_t n = ::pread(::fileno(fichier_), tampon, sizeof tampon, pos);
      if (n <= 0) break;
      t.append(tampon, static_cast<std::size_t>(n));
      pos += n;
    }
    return t;
  }

 private:
  std::FILE* fichier_;
  int sauve_ = -1;
};

bool contient(const std::string& texte, const std::string& morceau) { return texte.find(morceau) != std::string::npos; }

}  // namespace

class Sorties : public BancFenetre {
 protected:
  // The end of the program requests the end: each case starts afresh, with
  // the results folder in its temporary HOME, no box shown yet.
  void SetUp() override {
    annuleDemandeFin();
    virt.erreurs.clear();
    ::setenv("HOME", dossier.c_str(), 1);  // put back by the fixture's guard at the end
    BancFenetre::SetUp();
  }

  // Under a plain file no folder can be made, whoever runs the test.
  void fichierImpossible() {
    const auto bouchon = dossier / "fichier";
    std::ofstream(bouchon) << "x";
    ::setenv("HOME", bouchon.c_str(), 1);
  }

  // As main: `action` runs from the message loop, the loop runs until the
  // program ends, then the end of the program. Returns the loop's status.
  int tourneJusquALaFin(const std::function<void()>& action) {
    QTimer::singleShot(0, fenetre.get(), action);
    QTimer garde;  // bounds the wait should the loop never end
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not end";
      QApplication::exit(99);
    });
    garde.start(5000);
    const int code = QApplication::exec();
    termineProgramme(fenetre);
    return code;
  }

  // The window manager's close (Alt+F4): the platform's close request to the window.
  void fermeParLeBureau() { f().windowHandle()->close(); }

  const FinNonDemandee finNonDemandee;  // the end requested here does not reach the next test

  // The series' lines in the results file (its header aside).
  std::size_t lignesDeSerie() const {
    const auto l = lignesResultats();
    return l.empty() ? 0 : l.size() - 1;
  }
};

TEST_F(Sorties, TheDesktopsCloseWritesTheLineOnceAtTheEnd) {
  struct Cas {
    const char* nom;
    int questions;
    bool pendantUneFigure;  // the close arrives while the question plays
  };
  for (const Cas c : {Cas{"no question", 0, false}, Cas{"one question", 1, false}, Cas{"two questions", 2, false},
                      Cas{"during a figure", 1, true}}) {
    SCOPED_TRACE(c.nom);
    TearDown();
    SetUp();
    bool ouverteApresLaFigure = false;
    const CaptureErreurs erreurs;
    const int code = tourneJusquALaFin([&] {
      // The play button shows again once a question has been given up.
      for (int i = 1; i < c.questions; ++i) {
        pose();
        clique(f().BitBtn3);
      }
      if (c.pendantUneFigure) {
        virt.pendantSommeil = [this] {
          virt.pendantSommeil = nullptr;
          fermeParLeBureau();
        };
        pose();
        ouverteApresLaFigure = f().isVisible();  // held until the handler returned
      } else {
        if (c.questions > 0) pose();
        fermeParLeBureau();
      }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lignesDeSerie(), c.questions > 0 ? 1u : 0u);
    if (c.questions == 0) {
      EXPECT_FALSE(std::filesystem::exists(dossier / "Solfegarium"));
    } else {
      const auto lignes = lignesResultats();
      EXPECT_TRUE(!lignes.empty() && contient(lignes.back(), "Questions: " + std::to_string(c.questions)));
    }
    EXPECT_TRUE(ouverteApresLaFigure || !c.pendantUneFigure);
    EXPECT_TRUE(virt.erreurs.empty());
    EXPECT_FALSE(contient(erreurs.texte(), "Série non enregistrée"));
    EXPECT_EQ(Midi, nullptr) << "the output closed";
  }
}

TEST_F(Sorties, EachEndingSignalWritesTheLineOnce) {
  for (const int numero : signauxDArret) {
    for (const int questions : {0, 1}) {
      SCOPED_TRACE(std::string(strsignal(numero)) + ", questions " + std::to_string(questions));
      TearDown();
      SetUp();
      ArretSurSignal arret(arreteSurSignal);
      const int code = tourneJusquALaFin([&] {
        if (questions > 0) pose();
        std::raise(numero);
      });
      EXPECT_TRUE(arret.recu());
      EXPECT_EQ(code, 0);
      EXPECT_EQ(lignesDeSerie(), questions > 0 ? 1u : 0u);
      EXPECT_EQ(std::filesystem::exists(dossier / "Solfegarium"), questions > 0);
    }
  }
}

TEST_F(Sorties, TheSessionsQuitWritesTheLineOnce) {
  // The session manager's quit at logout reaches the application as a Quit
  // event, sent at once (no session manager runs here to send it).
  const int code = tourneJusquALaFin([this] {
    pose();
    QEvent quitte(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quitte);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lignesDeSerie(), 1u);
}

TEST_F(Sorties, AFailedLineGoesToStderrAndTheProgramEndsAnyway) {
  struct Cas {
    const char* nom;
    std::function<void()> sortie;
    bool boite;  // the user is still there to read it
  };
  const Cas cas[] = {
      {"closed by the desktop", [this] { fermeParLeBureau(); }, true},
      {"closed by the desktop during a replay",
       [this] {
         virt.pendantSommeil = [this] {
           virt.pendantSommeil = nullptr;
           fermeParLeBureau();
         };
         clique(f().BitBtn4);
       },
       true},
      {"SIGTERM", [] { std::raise(SIGTERM); }, false},
      {"SIGHUP", [] { std::raise(SIGHUP); }, false},
      {"SIGINT", [] { std::raise(SIGINT); }, false},
      {"the session's quit",
       [] {
         QEvent quitte(QEvent::Quit);
         QCoreApplication::sendEvent(QCoreApplication::instance(), &quitte);
       },
       false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TearDown();
    SetUp();
    fichierImpossible();
    ArretSurSignal arret(arreteSurSignal);
    const CaptureErreurs erreurs;
    const int code = tourneJusquALaFin([&] {
      pose();
      c.sortie();
    });
    EXPECT_EQ(code, 0) << "ends as usual";
    EXPECT_EQ(fenetre, nullptr);
    EXPECT_EQ(Midi, nullptr);
    ASSERT_EQ(virt.erreurs.size(), c.boite ? 1u : 0u);
    if (c.boite) {
      EXPECT_TRUE(contient(virt.erreurs[0], "Ne peut créer le fichier"));
    }
    const std::string journal = erreurs.texte();
    EXPECT_TRUE(contient(journal, "Ne peut créer le fichier")) << journal;
    EXPECT_TRUE(contient(journal, " Reconnaissance auditive de tonalités , Accords arpégés, jusqu'à 3 altérations, "
                                  "Questions: 1, Justes: 0, Fausses: 0, Abandons: 0"))
        << "the line itself: " << journal;
  }
}

TEST_F(Sorties, AnExitThatCouldNotWriteKeepsTheWindowAndTheDesktopCanStillCloseIt) {
  fichierImpossible();
  const CaptureErreurs erreurs;
  bool ouverte = false;
  const int code = tourneJusquALaFin([&] {
    pose();
    clique(f().BitBtn5);
    ouverte = f().isVisible();
    fermeParLeBureau();  // Alt+F4: tried once more, and the program ends
  });
  EXPECT_TRUE(ouverte) << "the exit button's failure leaves the window open";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fenetre, nullptr);
  EXPECT_EQ(virt.erreurs.size(), 2u) << "the exit button's box, then the end's";
  // Both failures left their trace.
  const std::string journal = erreurs.texte();
  std::size_t traces = 0;
  for (std::size_t p = 0; (p = journal.find("Série non enregistrée", p)) != std::string::npos; ++p) ++traces;
  EXPECT_EQ(traces, 2u) << journal;
}

TEST_F(Sorties, OneLineWhateverWaysOutRace) {
  // The exit button during an avalanche, then a signal before the end: the
  // exit button's line is the series' only one.
  ArretSurSignal arret(arreteSurSignal);
  e().exercice = 6;
  const int code = tourneJusquALaFin([this] {
    virt.pendantPause = [this] {
      virt.pendantPause = nullptr;
      clique(f().BitBtn5);
      std::raise(SIGTERM);
      fermeParLeBureau();
    };
    pose();
  });
  EXPECT_TRUE(arret.recu());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lignesDeSerie(), 1u);
  EXPECT_TRUE(virt.erreurs.empty());
}
