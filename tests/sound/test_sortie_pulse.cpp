// End to end through a real sound server: with PulseAudio running, the
// program's default output is the embedded synthesiser on the pulseaudio
// driver, and what reaches the server is the A in tune, then the notes of
// the arpeggio. The test starts its own server on a null sink, records the
// sink's monitor, and stops both by their process ids.
//
// Where onsets are checked against each other, the recorder (another
// process) now and then loses a block, which moves every later sound early by
// its length whatever the program does: a take with a note off its place
// whose recording lacks sound is taken again once (ecouteEntiere).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AnalyseSon.h"
#include "Audition.h"
#include "CaptureErreurs.h"
#include "Diagnostic.h"
#include "DossierTemporaire.h"
#include "EnregistreurMidi.h"
#include "FilSortie.h"
#include "FluxPulse.h"
#include "FonctionsFluide.h"
#include "Graines.h"
#include "Peripheriques.h"
#include "ServeurPulse.h"
#include "SynthFluide.h"
#include "SystemeReel.h"
#include "EnPlace.h"
#include "Umidi.h"

namespace {
constexpr int frequence = ServeurPulse::frequence;

class SortiePulse : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : serveur.programmes())
      if (!programmeInstalle(p)) GTEST_SKIP() << p << " not installed";
    if (access("/usr/share/sounds/sf2/default-GM.sf2", R_OK) != 0) GTEST_SKIP() << "no soundfont";
    ASSERT_TRUE(serveur.prepare());
    ASSERT_TRUE(serveur.demarre()) << "the server did not start within 5 s";
  }
  void TearDown() override {
    fermeMidi();
    retablitPeripheriques();
    serveur.nettoie();
  }
  // These tests are about the stream, not about the bound a question waits
  // for the soundfont: under the sanitizers the soundfont loads many times
  // slower than the 500 ms a user's question waits, so they wait longer.
  static ReglagesFil attentePretLongue() {
    ReglagesFil r;
    r.bornePret = std::chrono::seconds(5);
    return r;
  }
  // On the steady clock and stderr, as in the program.
  FilSortie sortie{servicesDuProgramme(), attentePretLongue()};
  // Midi plays the DO major question.
  static void question() {
    EtatSerie e;
    e.ton = 1;
    e.tonique = 60;
    e.exercice = 1;
    Audition(e, [](const std::string&) {});
  }
  // Records the server's output while it plays.
  std::vector<float> joueQuestion() { return serveur.enregistre(question); }

  // How far a note may lie from its place after the A: 20 ms, and on
  // PipeWire one period of its graph more, the granularity of the timing its
  // server reports (notes came up to 20.4 ms off there, 13 ms on PulseAudio).
  double grille() const {
    return 0.02 + (serveur.genre == GenreServeur::pipewire ? static_cast<double>(ServeurPulse::quantum) / frequence : 0.0);
  }

  ServeurPulse serveur;
};
}  // namespace

namespace {
// Looks every 2 ms at a recording that delivers blocks of `bloc` seconds,
// each `delai` after its sound was played (`retards`: some blocks later
// still, by block index), without the blocks listed in `manquants`; the
// sounds placed from 1 s to 3.8 s of its 4.1 s.
struct CasPerte {
  const char* cas;
  double bloc;
  std::vector<int> manquants;
  std::vector<std::pair<int, double>> retards;
  double perdu;
};

double perteSimulee(const CasPerte& c) {
  using namespace std::chrono;
  const steady_clock::time_point t0{};
  const auto a = [&](double s) { return t0 + duration_cast<steady_clock::duration>(duration<double>(s)); };
  constexpr double delai = 0.004;
  std::vector<Releve> releves;
  for (double t = 0; t < 4.1; t += 0.002) {
    double recu = 0;
    for (int k = 0; (k + 1) * c.bloc <= 4.1; ++k) {
      double arrivee = (k + 1) * c.bloc + delai;
      for (const auto& [bloc, retard] : c.retards) arrivee += bloc == k ? retard : 0;
      const bool manque = std::find(c.manquants.begin(), c.manquants.end(), k) != c.manquants.end();
      if (arrivee <= t && !manque) recu += c.bloc;
    }
    releves.push_back({a(t), recu});
  }
  return sonPerdu(releves, a(1.0), a(3.8));
}
}  // namespace

// What a recording lacks is told from its length over time: a block lost
// among the sounds placed counts whole, a late block, the blocks' size or a
// block lost before or after them does not.
TEST(SonPerdu, CountsTheBlocksThatNeverArrived) {
  const double quantum = static_cast<double>(ServeurPulse::quantum) / frequence;
  const std::vector<CasPerte> cas = {
      {"every block of a PipeWire period", quantum, {}, {}, 0},
      {"one period lost mid-take", quantum, {80}, {}, quantum},
      {"two periods lost apart", quantum, {50, 120}, {}, 2 * quantum},
      {"one period 15 ms late, then the rest on time", quantum, {}, {{80, 0.015}}, 0},
      {"blocks of 200 ms (PulseAudio's recorder)", 0.2, {}, {}, 0},
      {"one 200 ms block lost", 0.2, {10}, {}, 0.2},
      {"the lost block is in the tail, after the take", quantum, {170}, {}, 0},
      {"the lost block is before the sounds placed", quantum, {15}, {}, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    EXPECT_NEAR(perteSimulee(c), c.perdu, 0.0025);
  }
  EXPECT_EQ(sonPerdu({}, {}, {}), 0.0) << "no look";
}

namespace {
struct Ecoute {
  double la = 0;         // Hz
  double ecart[4] = {};  // s, onset of each arpeggio note from its place after the A
  int classe[4] = {-1, -1, -1, -1};
};

const int notes[] = {60, 64, 67, 72};

Ecoute ecoute(const std::vector<float>& s) {
  Ecoute r;
  std::size_t k = 0;  // the A: the first sound loud enough
  while (k < s.size() && std::abs(s[k]) < 0.02f) ++k;
  if (k == s.size()) return r;
  const double debut = static_cast<double>(k) / frequence;
  const double a = attaque(s, frequence, debut - 0.05, debut + 0.05);
  r.la = fondamentale(s, frequence, a + 0.08, 0.2);
  for (int n = 0; n < 4; ++n) {
    const double prevu = 1.3 + 0.5 * n;
    const double t = attaque(s, frequence, a + prevu - 0.1, a + prevu + 0.1) - a;
    r.ecart[n] = t - prevu;
    const double f = fondamentale(s, frequence, a + t + 0.08, 0.2);
    if (f > 0) r.classe[n] = noteDe(f) % 12;
    std::printf("note %d: %+.1f ms from its place after the A, %.1f Hz\n", notes[n], r.ecart[n] * 1000, f);
  }
  return r;
}

// Records joue() on `serveur` and hears the question in it. When a note lies
// more than `ecart` from its place after the A in a take whose recording
// lacks more than ServeurPulse::perteTolere, the take is taken again, saying
// so: the sounds after the loss came early against those before it, which
// tells nothing of what was played. A take that lacks sound with every note
// in place (PipeWire's sink, on a busy machine, plays less than the wall
// time), or with a note off its place and nothing lost (the program's fault),
// is kept; so is the second take, whatever it holds.
template <class F>
Ecoute ecouteEntiere(ServeurPulse& serveur, F joue, double ecart) {
  const auto enPlace = [ecart](const Ecoute& r) {
    return std::all_of(std::begin(r.ecart), std::end(r.ecart), [ecart](double e) { return std::abs(e) <= ecart; });
  };
  Ecoute r = ecoute(serveur.enregistre(joue));
  if (serveur.perdu > ServeurPulse::perteTolere && !enPlace(r)) {
    std::printf("a note off its place in a recording that lacks %.1f ms (more than %.1f ms): taken again\n",
                serveur.perdu * 1000, ServeurPulse::perteTolere * 1000);
    r = ecoute(serveur.enregistre(joue));
  }
  return r;
}
}  // namespace

TEST_F(SortiePulse, TheDefaultOutputSoundsTheQuestionInTune) {
  retablitPeripheriques();
  creeMidi(&sortie);
  ASSERT_EQ(Midi->Etat, 0) << "the embedded synthesiser opened on the server";
  ASSERT_NE(peripheriqueChoisi(), nullptr);
  EXPECT_STREQ(peripheriqueChoisi()->nom(), "synthétiseur intégré");
  const auto s = joueQuestion();
  ASSERT_GT(s.size(), static_cast<std::size_t>(3 * frequence)) << "the recording holds the question";
  const Ecoute r = ecoute(s);
  EXPECT_NEAR(r.la, 440.0, 440.0 * 0.02);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE("note " + std::to_string(notes[n]));
    EXPECT_EQ(r.classe[n], notes[n] % 12);
  }
}

// The sound server stops and starts again mid-session (by its PID): the
// program says once that its output stopped, and the next question, asked
// after the loss can be seen (the sample clock stood still for 1 s), opens
// the output again and sounds in tune.
TEST_F(SortiePulse, AfterTheSoundServerRestartsTheNextQuestionSounds) {
  retablitPeripheriques();
  CaptureErreurs erreurs;
  {
    PreparationMidi preparation(sortie);
    creeMidi(&sortie);
  }
  ASSERT_EQ(Midi->Etat, 0);
  EXPECT_NEAR(ecoute(joueQuestion()).la, 440.0, 440.0 * 0.02) << "before the restart";
  serveur.arrete();
  ASSERT_TRUE(serveur.demarre()) << "the server did not start again within 5 s";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto s = joueQuestion();
  const Ecoute r = ecoute(s);
  EXPECT_NEAR(r.la, 440.0, 440.0 * 0.02) << "after the restart";
  // The figure sounds too. Its notes' places and pitches are the first test's
  // business: on a loaded machine the first seconds of a new stream can shift
  // them by tens of ms, which the analysis above then reads as other notes.
  std::size_t a = 0;
  while (a < s.size() && std::abs(s[a]) < 0.02f) ++a;
  const auto debut = a + static_cast<std::size_t>(1.2 * frequence), fin = a + static_cast<std::size_t>(3.4 * frequence);
  ASSERT_LT(fin, s.size()) << "the recording holds the question";
  EXPECT_GT(crete(std::vector<float>(s.begin() + static_cast<long>(debut), s.begin() + static_cast<long>(fin))), 0.05f)
      << "the figure after the A";
  const std::string dit = erreurs.texte();
  std::printf("%s", dit.c_str());
  const std::string perte = "la sortie audio pulseaudio ne rend plus rien";
  const auto perdue = dit.find(perte);
  EXPECT_NE(perdue, std::string::npos) << dit;
  EXPECT_EQ(dit.find("ne rend plus rien", perdue + perte.size()), std::string::npos) << "said once";
  EXPECT_NE(dit.find("la sortie audio pulseaudio rend de nouveau"), std::string::npos) << dit;
}

namespace {
// A synthesiser behind the open output: its soundfont, FluidSynth's library
// loaded from elsewhere (or the system's), and why it never gets ready
// (empty: it does).
struct CasSynth {
  const char* cas;
  std::string soundfont;
  const char* bibliotheque;
  std::string pourquoi;
};

// "faux.sf2" in `dossier`: a SoundFont header over nothing.
std::string fausseSoundfont(const DossierTemporaire& dossier) {
  const std::string faux = (dossier.chemin / "faux.sf2").string();
  ecritOctets(faux, std::string("RIFF") + std::string("\x04\x10\x00\x00", 4) + "sfbk" + std::string(4096, '\x11'));
  return faux;
}

// The two ways it never gets ready.
std::vector<CasSynth> echecsSynth(const std::string& faux) {
  return {{"a SoundFont header over nothing", faux, nullptr, "soundfont " + faux + ": chargement refusé"},
          {"no synthesiser library", ReglagesSynth{}.soundfont, "libfluidsynth-absente.so.3",
           "FluidSynth: impossible de charger la bibliothèque libfluidsynth-absente.so.3 ("}};
}
}  // namespace

// With an audio output, the soundfont loads behind the open output: the
// synthesiser counts as a device once the file is a readable SoundFont and
// the output opens, and its first note waits for the load. A file that only
// looks like a SoundFont, or FluidSynth's library missing, then never gets
// ready, with its reason; the loader itself writes nothing (its owner says
// it: the next test).
TEST_F(SortiePulse, TheSoundfontLoadsBehindTheOpenOutput) {
  DossierTemporaire dossier("sf");
  std::vector<CasSynth> cas = echecsSynth(fausseSoundfont(dossier));
  // The library loads behind the open output too: missing, it is said there.
  cas.insert(cas.begin(), CasSynth{"the system's soundfont", ReglagesSynth{}.soundfont, nullptr, ""});
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    const ChargementFluide autre = c.bibliotheque != nullptr ? chargeFluide(c.bibliotheque) : chargementFluide();
    const RemplaceFluide bibliotheque(autre);  // outlives the synthesiser and its loader
    CaptureErreurs erreurs;
    ReglagesSynth r;
    r.pilotes = {"pulseaudio"};
    r.soundfont = c.soundfont;
    Diagnostic diag;
    auto synth = SynthFluide::cree(r, diag);
    ASSERT_NE(synth, nullptr) << "a device as soon as the output opens: " << diag.ligne();
    EXPECT_EQ(synth->attendPret(std::chrono::seconds(5)),
              c.pourquoi.empty() ? SortieAudio::Pret::oui : SortieAudio::Pret::jamais);
    if (c.pourquoi.empty()) {
      EXPECT_EQ(synth->pourquoiJamais(), "");
    } else {
      EXPECT_NE(synth->pourquoiJamais().find(c.pourquoi), std::string::npos) << synth->pourquoiJamais();
    }
    synth->envoie(0x7F4590);  // a note: waits for nothing more, sounds or not, never crashes
    synth->envoie(0x004580);
    // (FluidSynth's DLS loader, tried after the SoundFont one, writes its own
    // GLib warning about the file: not a line of ours.)
    EXPECT_EQ(erreurs.texte().find("son:"), std::string::npos) << erreurs.texte();
  }
}

// The same file as the program's soundfont, or FluidSynth's library missing:
// the first question plays on the next output of the list (the sequencer
// port in the program, a recorder here) after one line giving the reason,
// the synthesiser's stream closed.
TEST_F(SortiePulse, ASynthesiserThatFailsBehindTheOpenOutputHandsTheQuestionToTheNextOutput) {
  DossierTemporaire dossier("sf");
  const std::vector<CasSynth> cas = echecsSynth(fausseSoundfont(dossier));
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    const ChargementFluide autre = c.bibliotheque != nullptr ? chargeFluide(c.bibliotheque) : chargementFluide();
    const RemplaceFluide bibliotheque(autre);
    EnregistreurMidi enr;
    ReglagesSynth r;
    r.pilotes = {"pulseaudio"};
    r.soundfont = c.soundfont;
    ListePeripheriques l;
    l.push_back(std::make_unique<PeripheriqueSynth>(r));
    l.push_back(peripheriqueEnregistreur(enr));
    const PeripheriquesEnPlace enPlace(std::move(l));
    // An output of this case's own: it holds the last instrument it played
    // (the recorder's) until it goes, so it goes before the recorder.
    FilSortie sortieDuCas{servicesDuProgramme(), attentePretLongue()};
    // Midi and its output's worker end before the library's replacement and the recorder go.
    const struct FinMidi {
      ~FinMidi() { fermeMidi(); }
    } finMidi;
    CaptureErreurs erreurs;
    {
      PreparationMidi preparation(sortieDuCas);
      creeMidi(&sortieDuCas);
    }
    ASSERT_EQ(Midi->Etat, 0) << "no box: the output opened";
    EXPECT_NE(serveur.pactl("list short sink-inputs"), "") << "the synthesiser's stream is open";
    EtatSerie e;
    e.ton = 1;
    e.tonique = 60;
    e.exercice = 1;
    Audition(e, [](const std::string&) {});
    Audition(e, [](const std::string&) {});
    EXPECT_EQ(enr.notesJouees(), (std::vector<int>{69, 60, 64, 67, 72, 69, 60, 64, 67, 72}));
    EXPECT_EQ(serveur.pactl("list short sink-inputs"), "") << "and closed";
    std::vector<std::string> lignes;  // ours (the DLS loader writes a GLib warning of its own)
    for (const auto& dite : erreurs.lignes())
      if (dite.find("son:") != std::string::npos) lignes.push_back(dite);
    ASSERT_EQ(lignes.size(), 1u) << erreurs.texte();
    EXPECT_NE(lignes[0].find(": son: le synthétiseur intégré ne sonnera pas (" + c.pourquoi), std::string::npos)
        << lignes[0];
    EXPECT_NE(lignes[0].find(") ; la sortie « enregistreur » prend le relais"), std::string::npos) << lignes[0];
  }
}

// The server frozen for 300 ms while the figure plays, between two of its
// notes (as a starved machine keeps it waiting): the rest of the figure stays
// on its grid, and nothing is said. Frozen for 5 s: the output is stalled,
// never lost, said at most once, and the next question sounds on its grid.
TEST_F(SortiePulse, AFrozenServerStallsTheOutputWithoutLosingIt) {
  retablitPeripheriques();
  CaptureErreurs erreurs;
  {
    PreparationMidi preparation(sortie);
    creeMidi(&sortie);
  }
  ASSERT_EQ(Midi->Etat, 0);
  const auto s = serveur.enregistre([this] {
    // The figure's second note starts 1.8 s after the A; frozen from 1.9 s to 2.2 s.
    std::thread gel([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1900));
      serveur.gele();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      serveur.degele();
    });
    EtatSerie e;
    e.ton = 1;
    e.tonique = 60;
    e.exercice = 1;
    Audition(e, [](const std::string&) {});
    gel.join();
  });
  const Ecoute r = ecoute(s);
  EXPECT_NEAR(r.la, 440.0, 440.0 * 0.02);
  // PipeWire's null sink never plays the time its graph stood frozen, where
  // PulseAudio's catches up: the recording then lacks up to the 300 ms of the
  // freeze, and a note after it may come that much early in it.
  const double manque = serveur.genre == GenreServeur::pipewire ? 0.3 : 0.0;
  for (int n = 2; n < 4; ++n) {
    EXPECT_GE(r.ecart[n], -manque - grille()) << "note " << notes[n] << " after the freeze";
    EXPECT_LE(r.ecart[n], grille()) << "note " << notes[n] << " after the freeze";
  }
  EXPECT_EQ(erreurs.texte(), "") << "300 ms is not worth a line";
  EXPECT_EQ(sortie.etat(), EtatSortie::ouverte);

  serveur.gele();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const EtatSortie pendant = sortie.etat();
  serveur.degele();
  EXPECT_EQ(pendant, EtatSortie::bloquee);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Ecoute apres = ecouteEntiere(serveur, question, grille());
  EXPECT_NEAR(apres.la, 440.0, 440.0 * 0.02) << "after the thaw";
  for (int n = 0; n < 4; ++n) EXPECT_NEAR(apres.ecart[n], 0.0, grille()) << "note " << notes[n] << " after the thaw";
  const std::string dit = erreurs.texte();
  std::printf("%s", dit.c_str());
  EXPECT_EQ(dit.find("ne rend plus rien"), std::string::npos) << "never lost";
  const auto bloque = dit.find("ne demande plus rien");
  EXPECT_NE(bloque, std::string::npos) << dit;
  EXPECT_EQ(dit.find("ne demande plus rien", bloque + 1), std::string::npos) << "said once";
}

// After an idle pause the stream is corked (the server may suspend its sink)
// rather than closed, and the next question uncorks the same stream.
TEST_F(SortiePulse, AnIdlePauseCorksTheStreamAndTheNextQuestionUncorksIt) {
  sortie.reglages().regles.repos = std::chrono::seconds(1);
  sortie.reglages().pas = std::chrono::milliseconds(100);
  retablitPeripheriques();
  CaptureErreurs erreurs;
  {
    PreparationMidi preparation(sortie);
    creeMidi(&sortie);
  }
  ASSERT_EQ(Midi->Etat, 0);
  EXPECT_NEAR(ecoute(joueQuestion()).la, 440.0, 440.0 * 0.02);
  const std::string flux = serveur.pactl("list short sink-inputs");
  // The pause is in the take: a second take pauses again.
  const Ecoute r = ecouteEntiere(serveur, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(sortie.etat(), EtatSortie::enVeille);
    EXPECT_NE(serveur.pactl("list sink-inputs").find("Corked: yes"), std::string::npos);
    serveur.placeDesMaintenant();
    question();
  }, grille());
  EXPECT_NEAR(r.la, 440.0, 440.0 * 0.02) << "after the pause";
  for (int n = 0; n < 4; ++n) EXPECT_NEAR(r.ecart[n], 0.0, grille()) << "note " << notes[n] << " after the pause";
  EXPECT_EQ(serveur.pactl("list short sink-inputs").substr(0, 3), flux.substr(0, 3)) << "the same stream";
  EXPECT_EQ(erreurs.texte(), "");
}

namespace {
using std::chrono::milliseconds;
using Horloge = std::chrono::steady_clock;

std::chrono::nanoseconds maintenant() { return Horloge::now().time_since_epoch(); }

// The question of DO major as the players build it.
Partition questionDo() {
  Partition q;
  q.note(69, 500);
  q.pause(800);
  for (const int n : {60, 64, 67, 72}) q.note(static_cast<std::uint8_t>(n), 500);
  return q;
}

// This whole process stopped for `duree` by a child (as a starved machine
// keeps a program waiting); returns once it runs again.
void arreteCeProcessus(milliseconds duree) {
  const pid_t parent = getpid();
  const pid_t enfant = fork();
  if (enfant == 0) {
    kill(parent, SIGSTOP);
    usleep(static_cast<useconds_t>(duree.count() * 1000));
    kill(parent, SIGCONT);
    _exit(0);
  }
  if (enfant > 0) waitpid(enfant, nullptr, 0);
}

// Index of the first sample louder than `seuil` from `depuis`, or size().
std::size_t premierSon(const std::vector<float>& s, std::size_t depuis = 0, float seuil = 0.02f) {
  std::size_t k = depuis;
  while (k < s.size() && std::abs(s[k]) < seuil) ++k;
  return k;
}

float creteEntre(const std::vector<float>& s, double debut, double fin) {
  const auto a = static_cast<std::size_t>(std::max(0.0, debut) * frequence);
  const auto b = std::min(s.size(), static_cast<std::size_t>(fin * frequence));
  return a < b ? crete(std::vector<float>(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(b))) : 0.0f;
}
}  // namespace

// The synthesiser on our stream alone, its soundfont loaded.
class FiguresPulse : public SortiePulse {
 protected:
  void SetUp() override {
    SortiePulse::SetUp();
    if (IsSkipped()) return;
    ReglagesSynth r;
    r.pilotes = {"pulseaudio"};
    Diagnostic diag;
    synth = SynthFluide::cree(r, diag);
    ASSERT_NE(synth, nullptr) << diag.ligne();
    ASSERT_EQ(synth->attendPret(std::chrono::seconds(5)), SortieAudio::Pret::oui);
  }
  void TearDown() override {
    synth.reset();
    SortiePulse::TearDown();
  }
  // Hands p over and waits (bounded) until it is written whole.
  void joueEcrite(const Partition& p) {
    const int avant = synth->figuresEcrites();
    ASSERT_TRUE(synth->joueFigure(p, maintenant()));
    const auto limite = Horloge::now() + std::chrono::seconds(2);
    while (synth->figuresEcrites() == avant && Horloge::now() < limite) std::this_thread::sleep_for(milliseconds(2));
    ASSERT_GT(synth->figuresEcrites(), avant) << "written whole within 2 s";
  }
  std::unique_ptr<SynthFluide> synth;
};

// Once written, the figure is the server's: this process stopped for 500 ms
// right after the write changes nothing of what is heard. Every onset sits
// at its place in the figure, within the analysis' 6 ms window (a take whose
// recorder lost a block is taken again: ecouteEntiere).
TEST_F(FiguresPulse, AFigureWrittenWholePlaysOnItsGridEvenWhenTheProgramStops) {
  for (const bool arret : {false, true}) {
    SCOPED_TRACE(arret ? "stopped 500 ms after the write" : "running");
    const Ecoute r = ecouteEntiere(
        serveur,
        [&] {
          joueEcrite(questionDo());
          if (arret) arreteCeProcessus(milliseconds(500));
          std::this_thread::sleep_for(milliseconds(arret ? 3300 : 3800));
        },
        0.006);
    EXPECT_NEAR(r.la, 440.0, 440.0 * 0.02);
    for (int n = 0; n < 4; ++n) {
      EXPECT_NEAR(r.ecart[n], 0.0, 0.006) << "note " << notes[n];
      EXPECT_EQ(r.classe[n], notes[n] % 12) << "note " << notes[n];
    }
  }
}

// A figure handed over while another is queued replaces it at once: the
// right-answer figure 300 ms into the question, and nothing of the
// question's figure after.
TEST_F(FiguresPulse, ANewFigureReplacesTheQueuedOne) {
  Partition bravo;
  for (const int n : {86, 87, 88, 89, 90}) bravo.note(static_cast<std::uint8_t>(n), 50);
  double ecart = 0;  // between the two handovers
  const auto s = serveur.enregistre([&] {
    const auto debut = Horloge::now();
    joueEcrite(questionDo());
    std::printf("the question written whole in %.1f ms\n",
                std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
    std::this_thread::sleep_until(debut + milliseconds(300));
    ecart = std::chrono::duration<double>(Horloge::now() - debut).count();
    joueEcrite(bravo);
    std::this_thread::sleep_for(milliseconds(3500));
  });
  const std::size_t a = premierSon(s);
  ASSERT_LT(a, s.size()) << "the A sounds";
  const double la = static_cast<double>(a) / frequence;
  // The right-answer figure (86 to 90, 1175 Hz and up) where it was handed
  // over, within what a loaded machine delays either handover.
  const double b = attaque(s, frequence, la + ecart - 0.06, la + ecart + 0.06);
  std::printf("right-answer figure %.1f ms after the A, handed over %.1f ms after it\n", (b - la) * 1000, ecart * 1000);
  const int note = noteDe(fondamentale(s, frequence, b + 0.01, 0.035));
  EXPECT_GE(note, 86) << "one of the right-answer figure's notes";
  EXPECT_LE(note, 90);
  EXPECT_LT(creteEntre(s, la + 1.25, la + 3.5), 0.01f) << "nothing of the replaced figure";
}

// The end, or an avalanche cut short: what is queued stops after a short
// fade, mid-note, instead of ringing through its release. The sound ends
// where the cut was asked, within what a loaded machine delays the order and
// the server (200 ms, less than the 1.3 s the figure had left), and it ends
// abruptly: 15 to 25 ms before its last audible sample the note still sounds
// at its own level, where a release would have faded it long before.
TEST_F(FiguresPulse, ACutEndsWhatIsQueuedWithAShortFade) {
  double coupe = 0;
  const auto s = serveur.enregistre([&] {
    const auto debut = Horloge::now();
    joueEcrite(questionDo());
    std::this_thread::sleep_for(milliseconds(1550));  // into the figure's first note
    coupe = std::chrono::duration<double>(Horloge::now() - debut).count();
    synth->coupe();
    std::this_thread::sleep_for(milliseconds(2000));
  });
  const std::size_t a = premierSon(s);
  ASSERT_LT(a, s.size()) << "the A sounds";
  const double la = static_cast<double>(a) / frequence;
  ASSERT_LT(la + coupe + 1.8, static_cast<double>(s.size()) / frequence) << "the recording holds the cut and after";
  // The last audible sample of the figure.
  std::size_t k = static_cast<std::size_t>((la + coupe + 1.8) * frequence);
  while (k > a && std::abs(s[k]) < 0.002f) --k;
  const double fin = static_cast<double>(k) / frequence - la;
  const float avant = creteEntre(s, la + 1.35, la + coupe - 0.06), note = creteEntre(s, la + fin - 0.025, la + fin - 0.015);
  std::printf("A at %.3f s in the recording; cut asked %.1f ms after the handover, sound ends %.1f ms after it;"
              " peak %.4f before the cut, %.4f 15-25 ms before the end\n",
              la, coupe * 1000, (fin - coupe) * 1000, avant, note);
  EXPECT_GT(avant, 0.05f) << "the first note sounded up to the cut";
  EXPECT_GT(fin, coupe - 0.06) << "nothing cut before it was asked";
  EXPECT_LT(fin, coupe + 0.2) << "silent from the cut and its fade on";
  EXPECT_GT(note, 0.02f) << "a short fade, not the note's release";
}

// Which frame of the figure is heard when stays known after the seek, from
// the server's timing reports and our own count: against the clock, behind
// it by what the sink holds and the time the server took to read the write
// (about 10 ms here, up to 90 ms under ThreadSanitizer on a loaded machine);
// a wrong origin would be off by the 400 ms of silence played before. The stream alone in this process
// (libpulse's contexts share memory pools that ThreadSanitizer cannot follow).
TEST_F(SortiePulse, WhatIsHeardWhenIsKnownAfterTheSeek) {
  FluxPulse flux([] { return maintenant(); }, FluxPulse::Reglages{});
  std::string raison;
  ASSERT_TRUE(flux.ouvre(std::chrono::seconds(2), raison)) << raison;
  std::this_thread::sleep_for(milliseconds(400));  // silence played meanwhile
  std::vector<FluxPulse::Echantillon> figure(static_cast<std::size_t>(2 * 3 * frequence), 3277);  // a tenth of full scale
  const auto ecrite = maintenant();
  ASSERT_TRUE(flux.ecrit(figure.data(), 3 * frequence, true, true));
  for (const int attente : {300, 1200}) {
    SCOPED_TRACE(std::to_string(attente) + " ms after the write");
    std::this_thread::sleep_until(Horloge::time_point(ecrite + milliseconds(attente)));
    std::int64_t entendue = -1;
    const auto limite = Horloge::now() + milliseconds(1500);
    while ((entendue = flux.entendue(maintenant())) < 0 && Horloge::now() < limite)
      std::this_thread::sleep_for(milliseconds(5));
    const double attendu = std::chrono::duration<double>(maintenant() - ecrite).count() * frequence;
    std::printf("heard frame %lld, %.0f frames since the write\n", static_cast<long long>(entendue), attendu);
    ASSERT_GE(entendue, 0) << "known within 1.5 s";
    // PipeWire's server moves its read index a whole graph cycle at a time: one
    // quantum more there, as for the notes' places.
    const double avance = 0.005 * frequence + (serveur.genre == GenreServeur::pipewire ? ServeurPulse::quantum : 0);
    EXPECT_LE(static_cast<double>(entendue), attendu + avance) << "never ahead of the clock";
    EXPECT_GE(static_cast<double>(entendue), attendu - 0.15 * frequence) << "behind it by the server's delays only";
  }
}

// A real avalanche, its answer clicked during its third chord: that chord
// sounds its whole 200 ms, then a short fade, and no fourth chord starts.
TEST_F(SortiePulse, AnAvalancheAnsweredMidwayEndsItsChordWholeAndStartsNoOther) {
  retablitPeripheriques();
  {
    PreparationMidi preparation(sortie);
    creeMidi(&sortie);
  }
  ASSERT_EQ(Midi->Etat, 0);
  // The message pump before the fourth chord finds the answer clicked.
  struct Pompe : SystemeReel {
    EtatSerie* e = nullptr;
    int pompages = 0;
    void traiteMessages() override {
      if (++pompages == 4) e->repondu = true;
    }
  } pompe;
  EtatSerie e;
  e.ton = 1;
  e.tonique = 60;
  pompe.e = &e;
  double fin = 0;
  const auto s = serveur.enregistre([&] {
    const SystemeInstalle installe(pompe);
    const auto debut = Horloge::now();
    avalanchesmaj(e, 1);
    fin = std::chrono::duration<double>(Horloge::now() - debut).count();
    std::this_thread::sleep_for(milliseconds(1500));
  });
  EXPECT_EQ(pompe.pompages, 4);
  EXPECT_GE(fin, 0.6 - 0.005) << "three whole chords of 200 ms (and the output's readying before them)";
  const std::size_t a = premierSon(s);
  ASSERT_LT(a, s.size()) << "the avalanche sounds";
  const double t0 = static_cast<double>(a) / frequence;
  EXPECT_GT(creteEntre(s, t0 + 0.45, t0 + 0.58), 0.05f) << "the third chord to its end";
  EXPECT_LT(creteEntre(s, t0 + 0.7, t0 + 1.8), 0.002f) << "then its fade, and no other chord";
}
