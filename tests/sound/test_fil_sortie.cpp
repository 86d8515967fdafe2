// The output's worker, in virtual time: the bound on the start, a lost output
// noticed and opened again at the next figure, an idle output closed, and an
// end that waits for nothing it need not.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BancSon.h"
#include "CaptureErreurs.h"
#include "EtatSortie.h"
#include "FilSortie.h"
#include "RegleSortie.h"
#include "SortieAudio.h"
#include "SortieMidi.h"

using namespace std::chrono_literals;

namespace {
struct CasRegle {
  const char* nom;
  std::vector<std::int64_t> echantillons;  // sample clock at each examination, one every 250 ms
  std::int64_t activiteMs;                  // last activity
  RegleSortie::Decision derniere;           // decision at the last examination
};

TEST(RegleSortieTest, DecidesFromTheSampleClockAndTheLastActivity) {
  using D = RegleSortie::Decision;
  const std::vector<CasRegle> cas = {
      {"rendering, just used", {0, 100, 200, 300, 400}, 900, D::rien},
      {"stopped for 750 ms: not yet lost", {0, 100, 100, 100, 100}, 900, D::rien},
      {"stopped for 1 s: lost", {0, 100, 100, 100, 100, 100}, 1000, D::perdue},
      {"stopped since it opened, 1 s", {5, 5, 5, 5, 5}, 1000, D::perdue},
      {"moving again just in time", {0, 100, 100, 100, 100, 200}, 1000, D::rien},
      {"rendering, idle 9.75 s", std::vector<std::int64_t>(40, 0), 0, D::rien},
      {"rendering, idle 10 s", std::vector<std::int64_t>(41, 0), 0, D::repos},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    RegleSortie r;
    // The idle cases render: their clock moves at every examination.
    const bool bouge = std::string(c.nom).find("idle") != std::string::npos;
    r.ouverte(0ms, c.echantillons.front());
    D d = D::rien;
    for (std::size_t k = 0; k < c.echantillons.size(); ++k) {
      const std::int64_t e = bouge ? static_cast<std::int64_t>(k) * 100 + 1 : c.echantillons[k];
      d = r.examine(std::chrono::milliseconds(250 * static_cast<std::int64_t>(k)), e,
                    std::chrono::milliseconds(c.activiteMs));
      if (k + 1 < c.echantillons.size()) {
        EXPECT_EQ(d, D::rien) << "examination " << k;
      }
    }
    EXPECT_EQ(d, c.derniere);
  }
}

TEST(RegleSortieTest, ASettingIsQuotedInWholeSecondsOrElseInMilliseconds) {
  const struct {
    std::chrono::nanoseconds d;
    const char* texte;
  } cas[] = {{2s, "2 s"}, {1500ms, "1500 ms"}, {250ms, "250 ms"}, {10s, "10 s"}, {0ns, "0 s"}};
  for (const auto& c : cas) EXPECT_EQ(texteDuree(c.d), c.texte);
}

// The state of a factice audio output, kept by the test: the worker destroys
// the instrument itself at the end. Its calls are noted in order; its sample
// clock is set by the test.
struct EtatFactice {
  std::vector<std::string> appels() {
    std::lock_guard<std::mutex> l(m);
    return appels_;
  }
  void oublie() {
    std::lock_guard<std::mutex> l(m);
    appels_.clear();
  }
  void note(const char* a) {
    std::lock_guard<std::mutex> l(m);
    appels_.push_back(a);
  }
  std::atomic<bool> ouvert{true};
  std::atomic<bool> reussit{true};
  // A stream with a word of its own: its loss and the server's last request.
  std::atomic<bool> suivi{false};
  std::atomic<bool> perdu{false};
  std::atomic<std::int64_t> demandeMs{0};
  std::atomic<std::int64_t> horloge{0};
  // Whether what sounds is ready (a soundfont loading behind the output).
  std::atomic<SortieAudio::Pret> pret{SortieAudio::Pret::oui};
  // An open that hangs until the test lets it go (a server that does not answer).
  std::mutex mBloque;
  std::condition_variable cvBloque;
  bool bloque = false;
  void attendSiBloque() {
    std::unique_lock<std::mutex> l(mBloque);
    cvBloque.wait(l, [this] { return !bloque; });
  }
  // A cork or uncork that hangs in the sound library (the one named here),
  // and whether the worker is inside it.
  std::string bloqueDans;
  bool dedans = false;
  void attendSiBloqueDans(const char* appel) {
    std::unique_lock<std::mutex> l(mBloque);
    if (bloqueDans != appel) return;
    dedans = true;
    cvBloque.notify_all();
    cvBloque.wait(l, [this] { return bloqueDans.empty(); });
  }
  void attendDedans() {
    std::unique_lock<std::mutex> l(mBloque);
    cvBloque.wait(l, [this] { return dedans; });
  }
  void libereAppel() {
    std::lock_guard<std::mutex> l(mBloque);
    bloqueDans.clear();
    cvBloque.notify_all();
  }
  void debloque() {
    std::lock_guard<std::mutex> l(mBloque);
    bloque = false;
    cvBloque.notify_all();
  }
  // The instrument is gone (the worker released it).
  bool detruit = false;
  void finit() {
    std::lock_guard<std::mutex> l(mBloque);
    detruit = true;
    cvBloque.notify_all();
  }

 private:
  std::mutex m;
  std::vector<std::string> appels_;
};

class AudioFactice : public Instrument, public SortieAudio {
 public:
  explicit AudioFactice(std::shared_ptr<EtatFactice> e) : e_(std::move(e)) {}
  ~AudioFactice() override { e_->finit(); }
  void envoie(std::uint32_t) override {}
  SortieAudio* audio() override { return this; }
  bool ouvreAudio(Diagnostic&) override {
    e_->note("ouvre");
    e_->attendSiBloque();
    e_->ouvert = e_->reussit.load();
    if (e_->ouvert) e_->perdu = false;  // a new stream
    return e_->ouvert;
  }
  void fermeAudio() override {
    e_->note("ferme");
    e_->attendSiBloque();
    e_->ouvert = false;
  }
  bool audioOuvert() const override { return e_->ouvert; }
  std::int64_t echantillons() const override { return e_->horloge; }
  void reprend() override { e_->note("reprend"); }
  void laisseFinir() override { e_->note("laisseFinir"); }
  std::string nomAudio() const override { return "factice"; }
  Signaux signaux() const override {
    Signaux s;
    s.suivis = e_->suivi;
    s.perdue = e_->perdu;
    s.derniereDemande = std::chrono::milliseconds(e_->demandeMs.load());
    return s;
  }
  bool veille() override {
    if (!e_->suivi) return false;
    e_->note("veille");
    e_->attendSiBloqueDans("veille");
    return true;
  }
  void reveil() override {
    e_->note("reveil");
    e_->attendSiBloqueDans("reveil");
  }
  void muette(bool m) override { e_->note(m ? "muette" : "parle"); }
  Pret attendPret(std::chrono::nanoseconds) override { return e_->pret; }
  std::string pourquoiJamais() const override { return "soundfont factice: chargement refusé"; }

 private:
  std::shared_ptr<EtatFactice> e_;
};

class PeripheriqueFactice : public Peripherique {
 public:
  explicit PeripheriqueFactice(std::shared_ptr<EtatFactice> e) : e_(std::move(e)) {}
  const char* nom() const override { return "factice"; }
  bool present(const ContexteSon&) override { return true; }
  std::unique_ptr<Instrument> ouvre(const ContexteSon&) override { return std::make_unique<AudioFactice>(e_); }

 private:
  std::shared_ptr<EtatFactice> e_;
};

// A search that does not answer until the test lets it (a hung sound server).
struct Verrou {
  std::mutex m;
  std::condition_variable cv;
  bool libre = false;
  bool atteint = false;
  void libere() {
    std::lock_guard<std::mutex> l(m);
    libre = true;
    cv.notify_all();
  }
};

class PeripheriqueBloque : public Peripherique {
 public:
  explicit PeripheriqueBloque(std::shared_ptr<Verrou> v) : v_(std::move(v)) {}
  const char* nom() const override { return "sortie audio bloquée"; }
  bool present(const ContexteSon&) override {
    std::unique_lock<std::mutex> l(v_->m);
    v_->atteint = true;
    v_->cv.notify_all();
    v_->cv.wait(l, [this] { return v_->libre; });
    return true;
  }
  std::unique_ptr<Instrument> ouvre(const ContexteSon&) override {
    ADD_FAILURE() << "the GUI thread opened what an abandoned search found";
    return nullptr;
  }

 private:
  std::shared_ptr<Verrou> v_;
};

// Every transition a worker took, in order (noted on its thread).
struct Parcours {
  std::vector<TransitionSortie> lues() {
    std::lock_guard<std::mutex> l(m);
    return prises;
  }
  void note(const TransitionSortie& t) {
    std::lock_guard<std::mutex> l(m);
    prises.push_back(t);
    cv.notify_all();
  }
  // Until a worker left behind has reached s (bounded: it is on its own).
  bool attend(EtatSortie s) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::seconds(10), [&] { return !prises.empty() && prises.back().vers == s; });
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<TransitionSortie> prises;
};

class FilSortieTest : public BancSon {
 protected:
  void SetUp() override {
    BancSon::SetUp();
    sortie.reglages().pas = 1h;  // the worker examines only when asked: every step is the test's
    // Held by the worker itself, which may outlive the test when left behind.
    sortie.reglages().trace = [p = parcours](const TransitionSortie& t) { p->note(t); };
  }
  void TearDown() override {
    BancSon::TearDown();
  }
  // Midi on a factice audio output, searched for and handed to the worker
  // open (or closed).
  EtatFactice& ouvreFactice(bool ouverte = true) {
    etat = std::make_shared<EtatFactice>();
    etat->ouvert = ouverte;
    ListePeripheriques l;
    l.push_back(std::make_unique<PeripheriqueFactice>(etat));
    remplacePeripheriques(std::move(l));
    {
      PreparationMidi preparation(sortie);
      creeMidi(&sortie);
    }
    EXPECT_EQ(Midi->Etat, 0);
    sortie.examine();  // the worker has taken the output in hand
    etat->oublie();
    return *etat;
  }
  std::shared_ptr<EtatFactice> etat;
  std::shared_ptr<Parcours> parcours = std::make_shared<Parcours>();
};
}  // namespace

TEST_F(FilSortieTest, AStartThatDoesNotAnswerWithinTwoSecondsGoesOnWithoutSoundAndWaitsForNothing) {
  auto verrou = std::make_shared<Verrou>();
  ListePeripheriques l;
  l.push_back(std::make_unique<PeripheriqueBloque>(verrou));
  remplacePeripheriques(std::move(l));
  std::vector<std::string> lignes;
  {
    CaptureErreurs erreurs;
    {
      PreparationMidi preparation(sortie);
      {
        std::unique_lock<std::mutex> v(verrou->m);
        verrou->cv.wait(v, [&] { return verrou->atteint; });  // the worker is in the hung call
      }
      sys.avanceMs(2000);  // the bound, on the start's clock
      creeMidi(&sortie);
    }  // the preparation ends without waiting for its worker
    fermeMidi();  // so does the end
    lignes = erreurs.lignes();
  }
  ASSERT_EQ(sys.messages.size(), 1u);
  EXPECT_EQ(sys.messages[0], "Aucun instrument MIDI n'a été trouvé");
  EXPECT_EQ(Midi, nullptr);
  ASSERT_EQ(lignes.size(), 1u) << ::testing::PrintToString(lignes);
  EXPECT_NE(lignes[0].find("pas de son: sortie audio bloquée ne répond pas après 2000 ms"), std::string::npos)
      << lignes[0];
  EXPECT_EQ(midiOutGetNumDevs(), 0u) << "what the worker fills is never read again";
  verrou->libere();  // the abandoned worker ends on its own
}

TEST_F(FilSortieTest, ALostOutputIsSaidOnceAndOpenedAgainByTheNextFigureAfterItsNotesAreSilenced) {
  EtatFactice& a = ouvreFactice();
  CaptureErreurs erreurs;
  a.horloge = 4096;
  Midi->JoueNote(69, 500);  // renders: nothing to do
  EXPECT_TRUE(a.appels().empty());
  // The server goes away: the clock stands still from here on.
  a.reussit = false;
  sys.avanceMs(1000);
  sortie.examine();
  EXPECT_EQ(a.appels(), (std::vector<std::string>{"ferme"}));
  EXPECT_FALSE(sortie.audioOuvert());
  // Still away: the next two figures try again, play silently with their timing, nothing more is said.
  for (int k = 0; k < 2; ++k) {
    const auto debut = sys.maintenantMs();
    Midi->Erreur();
    EXPECT_EQ(sys.maintenantMs() - debut, 500);
  }
  EXPECT_EQ(a.appels(), (std::vector<std::string>{"ferme", "reprend", "ouvre", "reprend", "ouvre"}));
  // Back: the next figure sounds, held notes silenced before the new output renders.
  a.reussit = true;
  a.oublie();
  Midi->Bravo();
  EXPECT_EQ(a.appels(), (std::vector<std::string>{"reprend", "ouvre"}));
  EXPECT_TRUE(sortie.audioOuvert());
  const auto lignes = erreurs.lignes();
  ASSERT_EQ(lignes.size(), 2u) << ::testing::PrintToString(lignes);
  EXPECT_NE(lignes[0].find("la sortie audio factice ne rend plus rien"), std::string::npos) << lignes[0];
  EXPECT_NE(lignes[1].find("la sortie audio factice rend de nouveau"), std::string::npos) << lignes[1];
}

TEST_F(FilSortieTest, TenSecondsWithNothingSoundingCloseTheOutputAndTheNextFigureOpensItFirst) {
  EtatFactice& a = ouvreFactice();
  Midi->JoueNote(69, 500);
  for (int k = 1; k <= 39; ++k) {  // 9.75 s of silence, the clock running
    sys.avanceMs(250);
    a.horloge += 11025;
    sortie.examine();
  }
  EXPECT_TRUE(a.appels().empty()) << "still open after 9.75 s";
  sys.avanceMs(250);
  a.horloge += 11025;
  sortie.examine();
  EXPECT_EQ(a.appels(), (std::vector<std::string>{"ferme"}));
  a.oublie();
  sortie.bientot();  // the pointer enters the window
  sortie.examine();  // (lets the test see the worker done)
  EXPECT_EQ(a.appels(), (std::vector<std::string>{"reprend", "ouvre"}));
  a.oublie();
  Midi->JoueNote(69, 500);
  EXPECT_TRUE(a.appels().empty()) << "already open";
}

TEST_F(FilSortieTest, TheEndClosesAnOpenOutputAfterItsLastNotesAndAClosedOneAtOnce) {
  for (const bool ouverte : {true, false}) {
    SCOPED_TRACE(ouverte ? "open" : "closed while idle");
    EtatFactice& a = ouvreFactice();
    if (!ouverte) {
      sys.avanceMs(10000);
      a.horloge += 441000;
      sortie.examine();
      a.oublie();
    }
    fermeMidi();
    EXPECT_EQ(a.appels(), ouverte ? (std::vector<std::string>{"laisseFinir", "ferme"}) : std::vector<std::string>{});
  }
}

// A soundfont that fails to load once the output is open: the first figure
// ends the output's worker and plays on the next output of the list, or on
// nothing, said in one line; the figures after it say nothing more.
TEST_F(FilSortieTest, WhatNeverBecomesReadyHandsOverToTheNextOutputOnce) {
  for (const bool relais : {true, false}) {
    SCOPED_TRACE(relais ? "a recorder next in the list" : "nothing next");
    etat = std::make_shared<EtatFactice>();
    etat->pret = SortieAudio::Pret::jamais;
    ListePeripheriques l;
    l.push_back(std::make_unique<PeripheriqueFactice>(etat));
    if (relais) l.push_back(peripheriqueEnregistreur(*enregistreur));
    remplacePeripheriques(std::move(l));
    enr->clear();
    CaptureErreurs erreurs;
    creeMidi(&sortie);
    ASSERT_EQ(Midi->Etat, 0);
    etat->oublie();
    Midi->JoueNote(69, 500);
    Midi->JoueNote(72, 500);
    EXPECT_EQ(etat->appels(), (std::vector<std::string>{"laisseFinir", "ferme"})) << "its output closed";
    EXPECT_TRUE(etat->detruit) << "the synthesiser let go";
    EXPECT_EQ(sortie.etat(), EtatSortie::sansSortie) << "no worker left";
    EXPECT_EQ(enr->notesJouees(), relais ? (std::vector<int>{69, 72}) : std::vector<int>{});
    const auto lignes = erreurs.lignes();
    ASSERT_EQ(lignes.size(), 1u) << ::testing::PrintToString(lignes);
    EXPECT_EQ(lignes[0], std::string("test_fil_sortie: son: le synthétiseur intégré ne sonnera pas "
                                     "(soundfont factice: chargement refusé) ; ") +
                             (relais ? "la sortie « enregistreur » prend le relais" : "le programme continue sans son"));
    fermeMidi();
  }
}

// A clock that moves on by `pas` at every reading, so that a bounded wait
// on it ends after a few readings.
class SystemeQuiAvance : public SystemeGraines {
 public:
  std::chrono::nanoseconds monotone() override {
    avance(pas.load());
    return SystemeGraines::monotone();
  }
  std::atomic<std::chrono::nanoseconds> pas{std::chrono::nanoseconds(0)};  // read by the output's worker too
};

TEST_F(FilSortieTest, AnOpenThatHangsIsWaitedForOnceWithinItsBoundAndNeverAgain) {
  SystemeQuiAvance horloge;
  const SystemeInstalle installe{horloge};
  horlogeSortie = &horloge;
  // The worker ends before its clock goes, whatever happens.
  const std::unique_ptr<void, std::function<void(void*)>> rend(this, [this](void*) {
    sortie.termine();
    horlogeSortie = &sys;
  });
  EtatFactice& a = ouvreFactice();  // on this clock from the start
  horloge.avanceMs(1000);  // the server went away: the clock stood still for 1 s
  sortie.examine();
  ASSERT_EQ(a.appels(), (std::vector<std::string>{"ferme"}));
  a.oublie();
  {
    std::lock_guard<std::mutex> l(a.mBloque);
    a.bloque = true;
  }
  horloge.pas = 20ms;  // the 100 ms bound passes after about five readings
  const auto duree = [&] {
    const auto debut = horloge.maintenantMs();
    Midi->Erreur();
    return horloge.maintenantMs() - debut;
  };
  const auto premiere = duree();  // waits for the open, then goes on silently
  const auto deuxieme = duree();  // the open still hangs: no wait at all
  EXPECT_GE(premiere - deuxieme, 80) << premiere << " ms, then " << deuxieme << " ms";
  EXPECT_EQ(a.appels(), (std::vector<std::string>{"reprend", "ouvre"})) << "one attempt, not one a figure";
  EXPECT_FALSE(sortie.audioOuvert());
  a.debloque();  // the server answers at last: the output renders
  horloge.pas = 0ns;
  sortie.examine();
  EXPECT_TRUE(sortie.audioOuvert());
}

// A cork or an uncork that hangs in the sound library holds no lock the GUI
// thread waits on: its calls return at once, a figure waits its bound and
// plays on, and the worker goes on once the library answers.
TEST_F(FilSortieTest, ACorkOrUncorkThatHangsLeavesTheGuiThreadWaitingOnlyItsBound) {
  for (const char* appel : {"veille", "reveil"}) {
    SCOPED_TRACE(appel);
    SystemeQuiAvance horloge;
    const SystemeInstalle installe{horloge};
    horlogeSortie = &horloge;
    // The worker ends before its clock goes, whatever happens.
    const std::unique_ptr<void, std::function<void(void*)>> rend(this, [this](void*) {
      if (etat) etat->libereAppel();
      fermeMidi();
      horlogeSortie = &sys;
    });
    EtatFactice& a = ouvreFactice();
    a.suivi = true;
    const bool veille = std::string(appel) == "veille";
    for (int k = 1; k < 40; ++k) {  // 9.75 s idle, the server asking
      horloge.avanceMs(250);
      a.demandeMs = horloge.maintenantMs();
      sortie.examine();
    }
    if (!veille) {
      horloge.avanceMs(250);
      a.demandeMs = horloge.maintenantMs();
      sortie.examine();
      ASSERT_EQ(sortie.etat(), EtatSortie::enVeille);
    }
    {
      std::lock_guard<std::mutex> l(a.mBloque);
      a.bloqueDans = appel;
    }
    horloge.pas = 20ms;  // from here every bounded wait ends after a few readings
    if (veille) {
      horloge.avanceMs(250);
      sortie.examine();  // the worker corks: hangs there; this waits its bound
    } else {
      sortie.bientot();  // the worker uncorks: hangs there
    }
    a.attendDedans();
    EXPECT_EQ(sortie.etat(), veille ? EtatSortie::enVeille : EtatSortie::ouverte) << "published before the call";
    EXPECT_EQ(sortie.audioOuvert(), !veille);
    sortie.bientot();
    const auto debut = horloge.maintenantMs();
    Midi->Bravo();  // 250 ms, after a wait of at most the 100 ms bound (and the clock's readings)
    EXPECT_LT(horloge.maintenantMs() - debut, 250 + 100 + 100);
    a.libereAppel();
    horloge.pas = 0ns;
    sortie.examine();
    EXPECT_EQ(sortie.etat(), EtatSortie::ouverte) << "the figure's request, handled: uncorked";
    EXPECT_EQ(a.appels(), (std::vector<std::string>{"veille", "reveil"})) << "one cork, one uncork";
  }
}

// The owner goes while its output hangs in its close: it waits its bound (on
// its clock) and says so once; the worker, let go later, ends on what it
// holds alone (its clock and sink are the services' copies, here owning
// their state by shared_ptr), the owner long gone.
TEST(FilSortieFin, AnOwnerGoneWhileItsCloseHangsLeavesAWorkerThatTouchesOnlyWhatItHolds) {
  auto ms = std::make_shared<std::atomic<std::int64_t>>(0);
  auto lignes = std::make_shared<std::vector<std::string>>();
  auto verrouLignes = std::make_shared<std::mutex>();
  auto e = std::make_shared<EtatFactice>();
  {
    // Every reading moves the clock 100 ms on: the 1 s bound passes after about ten.
    FilSortie proprio(ServicesSortie{[ms] { return std::chrono::milliseconds(ms->fetch_add(100)); },
                                     [lignes, verrouLignes](const std::string& l) {
                                       std::lock_guard<std::mutex> v(*verrouLignes);
                                       lignes->push_back(l);
                                     }});
    std::unique_ptr<Instrument> i = proprio.adopte(std::make_unique<AudioFactice>(e));
    proprio.examine();  // the worker has the output in hand
    {
      std::lock_guard<std::mutex> l(e->mBloque);
      e->bloque = true;
    }
    i.reset();
  }  // the end: its bound passes, the worker is left behind in fermeAudio
  {
    std::lock_guard<std::mutex> v(*verrouLignes);
    EXPECT_EQ(*lignes, (std::vector<std::string>{"son: la sortie audio factice ne se ferme pas en 1 s ; fin sans l'attendre"}));
  }
  EXPECT_EQ(e->appels(), (std::vector<std::string>{"laisseFinir", "ferme"}));
  e->debloque();
  std::unique_lock<std::mutex> l(e->mBloque);
  EXPECT_TRUE(e->cvBloque.wait_for(l, 10s, [&] { return e->detruit; })) << "the worker released the instrument";
}

// The table alone: one row per state and event; a loss only on the
// output's word; in a busy state only the end of its call; and from every
// state that takes requests, the end leads to finie.
TEST(EtatSortieTest, OneRowPerEventTheServersWordAloneLosesAndTheEndReachesFinieFromEveryIdleState) {
  using E = EtatSortie;
  using V = EvenementSortie;
  const auto table = tableSortie();
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t j = i + 1; j < table.size(); ++j)
      EXPECT_FALSE(table[i].de == table[j].de && table[i].par == table[j].par)
          << nom(table[i].de) << " + " << nom(table[i].par) << " twice";
  const struct {
    E de;
    V par;
    std::optional<E> vers;
  } cas[] = {
      {E::bloquee, V::silence, std::nullopt},  // a stall is never a loss, however long
      {E::bloquee, V::repos, std::nullopt},    // nor corked while stalled
      {E::enVeille, V::demande, std::nullopt}, {E::ouverte, V::ouvre, std::nullopt},
      {E::finie, V::ouvre, std::nullopt},      {E::finie, V::fin, std::nullopt},
      {E::ouverte, V::echec, E::perdue},       {E::perdue, V::ferme, E::sansSon},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(nom(c.de)) + " + " + nom(c.par));
    EXPECT_EQ(transition(c.de, c.par), c.vers);
  }
  for (const TransitionSortie& t : table) {
    if (!occupe(t.de)) continue;
    SCOPED_TRACE(std::string(nom(t.de)) + " + " + nom(t.par));
    const bool finDAppel =
        t.par == V::trouvee || t.par == V::delai || t.par == V::prete || t.par == V::echec || t.par == V::ferme;
    EXPECT_TRUE(finDAppel) << "a busy state takes no request";
  }
  for (const E e : {E::sansSortie, E::fermee, E::ouverte, E::bloquee, E::enVeille, E::sansSon}) {
    SCOPED_TRACE(nom(e));
    ASSERT_EQ(transition(e, V::fin), E::terminaison);
    EXPECT_EQ(transition(E::terminaison, V::ferme), E::finie);
  }
}

// Our own stream or a driver judged by its sample clock, faked in virtual
// time: the server's requests, a loss, an idle cork or close and the figure
// that uncorks or opens again, refused opens, and the end in each state.
// Together the cases take every row of the table.
namespace {
enum class Pas { demandes, attend, perte, figure, approche, refus, accepte };
struct Etape {
  Pas pas;
  int ms = 0;  // attend / demandes: how long (examined every 250 ms)
};
enum class Depart { ouverte, fermee, sansAudio, recherchePendue };
struct CasFlux {
  const char* nom;
  bool suivi;  // a stream with a word of its own, or a driver judged by its sample clock
  Depart depart;
  std::vector<Etape> etapes;
  EtatSortie etat;                  // after the steps
  std::vector<std::string> appels;  // of the output, in order
  std::vector<std::string> lignes;  // the start of each stderr line
  std::vector<std::string> aLaFin;  // the output's calls at the end from that state
};
}  // namespace

TEST_F(FilSortieTest, EveryRowOfTheTableIsTakenWithItsCallsAndLines) {
  using E = EtatSortie;
  const bool F = true;  // our stream
  const bool H = false;  // a driver judged by its sample clock
  const std::string bloque = "son: le serveur de son ne demande plus rien à la sortie audio factice depuis 2 s (";
  const std::string perdu = "son: la sortie audio factice ne rend plus rien (serveur de son arrêté ?)";
  const std::string perduHorloge = "son: la sortie audio factice ne rend plus rien depuis 1 s (serveur de son arrêté ?)";
  const std::string revenu = "son: la sortie audio factice rend de nouveau";
  const std::string refuse = "son: la sortie audio ne s'ouvre plus, le programme continue sans son";
  const std::vector<std::string> finOuverte = {"laisseFinir", "ferme"};
  const std::vector<std::string> rouvre = {"reprend", "ouvre"};
  const std::vector<CasFlux> cas = {
      {"open, the server asking", F, Depart::ouverte, {{Pas::demandes, 1000}}, E::ouverte, {}, {}, finOuverte},
      {"an underflow: a request 1.75 s late says nothing", F, Depart::ouverte,
       {{Pas::attend, 1750}, {Pas::demandes, 500}}, E::ouverte, {}, {}, finOuverte},
      {"stalled: 2 s without request, one line however long", F, Depart::ouverte, {{Pas::attend, 5000}}, E::bloquee,
       {"muette"}, {bloque}, finOuverte},
      {"a stall ends with the next request", F, Depart::ouverte, {{Pas::attend, 2000}, {Pas::demandes, 250}},
       E::ouverte, {"muette", "parle"}, {bloque}, finOuverte},
      {"lost while stalled", F, Depart::ouverte, {{Pas::attend, 2000}, {Pas::perte}}, E::sansSon,
       {"muette", "ferme"}, {bloque, perdu}, {}},
      {"lost: closed, said once", F, Depart::ouverte, {{Pas::demandes, 250}, {Pas::perte}, {Pas::attend, 1000}},
       E::sansSon, {"ferme"}, {perdu}, {}},
      {"lost, then reopened by the next figure", F, Depart::ouverte,
       {{Pas::perte}, {Pas::attend, 250}, {Pas::figure}}, E::ouverte, {"ferme", "reprend", "ouvre"}, {perdu, revenu},
       finOuverte},
      {"lost, the opens refused: silent figures, nothing more said", F, Depart::ouverte,
       {{Pas::perte}, {Pas::refus}, {Pas::figure}, {Pas::figure}}, E::sansSon,
       {"ferme", "reprend", "ouvre", "reprend", "ouvre"}, {perdu}, {}},
      {"corked after 10 s idle, the server asking", F, Depart::ouverte, {{Pas::demandes, 10000}}, E::enVeille,
       {"veille"}, {}, {"ferme"}},
      {"uncorked by the pointer", F, Depart::ouverte, {{Pas::demandes, 10000}, {Pas::approche}}, E::ouverte,
       {"veille", "reveil"}, {}, finOuverte},
      {"a figure started while corked uncorks, no reopening", F, Depart::ouverte,
       {{Pas::demandes, 10000}, {Pas::figure}}, E::ouverte, {"veille", "reveil"}, {}, finOuverte},
      {"lost while corked: the figure reopens", F, Depart::ouverte,
       {{Pas::demandes, 10000}, {Pas::perte}, {Pas::figure}}, E::ouverte, {"veille", "ferme", "reprend", "ouvre"},
       {perdu, revenu}, finOuverte},
      {"a driver's clock still for 1 s: lost", H, Depart::ouverte, {{Pas::attend, 1000}}, E::sansSon, {"ferme"},
       {perduHorloge}, {}},
      {"a driver idle 10 s is closed, not corked", H, Depart::ouverte, {{Pas::demandes, 10000}}, E::fermee,
       {"ferme"}, {}, {}},
      {"closed when idle, opened by the next figure", H, Depart::ouverte, {{Pas::demandes, 10000}, {Pas::figure}},
       E::ouverte, {"ferme", "reprend", "ouvre"}, {}, finOuverte},
      {"closed when idle, the open refused: said once", H, Depart::ouverte,
       {{Pas::demandes, 10000}, {Pas::refus}, {Pas::figure}, {Pas::figure}, {Pas::accepte}, {Pas::figure}},
       E::ouverte, {"ferme", "reprend", "ouvre", "reprend", "ouvre", "reprend", "ouvre"}, {refuse, revenu},
       finOuverte},
      {"handed over closed", F, Depart::fermee, {}, E::fermee, {}, {}, {}},
      {"handed over closed, opened by the pointer", F, Depart::fermee, {{Pas::approche}}, E::ouverte, rouvre, {},
       finOuverte},
      {"a device without an audio output: the worker only searched", F, Depart::sansAudio, {{Pas::figure}},
       E::sansSortie, {}, {}, {}},
      {"a search that does not answer: left behind, it touches nothing once it ends", F, Depart::recherchePendue,
       {{Pas::figure}}, E::sansSortie, {}, {"pas de son: sortie audio bloquée ne répond pas après 2000 ms"}, {}},
  };
  std::set<const TransitionSortie*> prises;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    parcours->prises.clear();
    std::shared_ptr<EtatFactice> garde;  // the output of the case, or a fresh one never opened
    auto verrou = std::make_shared<Verrou>();
    std::vector<std::string> lignesDepart;
    if (c.depart == Depart::recherchePendue) {
      garde = std::make_shared<EtatFactice>();
      ListePeripheriques l;
      l.push_back(std::make_unique<PeripheriqueBloque>(verrou));
      remplacePeripheriques(std::move(l));
      CaptureErreurs erreurs;
      PreparationMidi preparation(sortie);
      {
        std::unique_lock<std::mutex> v(verrou->m);
        verrou->cv.wait(v, [&] { return verrou->atteint; });  // the worker is in the hung call
      }
      sys.avanceMs(2000);
      creeMidi(&sortie);  // no device: the box, and the worker left behind
      lignesDepart = erreurs.lignes();
    } else if (c.depart == Depart::sansAudio) {
      garde = std::make_shared<EtatFactice>();
      ListePeripheriques l;
      l.push_back(peripheriqueEnregistreur(*enregistreur));
      remplacePeripheriques(std::move(l));
      PreparationMidi preparation(sortie);
      creeMidi(&sortie);
    } else {
      ouvreFactice(c.depart == Depart::ouverte);
      garde = etat;
    }
    EtatFactice& a = *garde;
    a.suivi = c.suivi;
    a.demandeMs = sys.maintenantMs();
    std::vector<std::string> lignes;
    {
      CaptureErreurs erreurs;
      for (const Etape& e : c.etapes) {
        switch (e.pas) {
          case Pas::demandes:
          case Pas::attend:
            for (int t = 0; t < e.ms; t += 250) {
              sys.avanceMs(250);
              if (e.pas == Pas::demandes) {
                a.demandeMs = sys.maintenantMs();
                a.horloge += 11025;
              }
              sortie.examine();
            }
            break;
          case Pas::perte:
            a.perdu = true;
            sortie.examine();
            break;
          case Pas::figure: {
            a.demandeMs = sys.maintenantMs();
            const TMidi::Figure f;
            break;
          }
          case Pas::approche:
            sortie.bientot();
            sortie.examine();
            break;
          case Pas::refus:
            a.reussit = false;
            break;
          case Pas::accepte:
            a.reussit = true;
            break;
        }
      }
      EXPECT_EQ(sortie.etat(), c.etat) << nom(sortie.etat());
      EXPECT_EQ(a.appels(), c.appels);
      a.oublie();
      fermeMidi();
      lignes = erreurs.lignes();
    }
    lignes.insert(lignes.begin(), lignesDepart.begin(), lignesDepart.end());
    if (c.depart == Depart::recherchePendue) {
      verrou->libere();  // the search ends at last, its owner long gone
      EXPECT_TRUE(parcours->attend(EtatSortie::abandonnee));
    }
    EXPECT_EQ(a.appels(), c.aLaFin) << "the end";
    // EXPECTs only: a case that fails still counts its rows below.
    EXPECT_EQ(lignes.size(), c.lignes.size()) << ::testing::PrintToString(lignes);
    for (std::size_t k = 0; k < std::min(lignes.size(), c.lignes.size()); ++k)
      EXPECT_NE(lignes[k].find(c.lignes[k]), std::string::npos) << lignes[k];
    const auto parcourues = parcours->lues();
    const EtatSortie derniere = c.depart == Depart::recherchePendue ? EtatSortie::abandonnee : EtatSortie::finie;
    EXPECT_TRUE(!parcourues.empty() && parcourues.back().vers == derniere) << "the end reached from " << nom(c.etat);
    for (const TransitionSortie& t : parcourues) prises.insert(regleSortie(t.de, t.par));
  }
  for (const TransitionSortie& t : tableSortie())
    EXPECT_TRUE(prises.count(&t) != 0) << "row never taken: " << nom(t.de) << " + " << nom(t.par);
}
