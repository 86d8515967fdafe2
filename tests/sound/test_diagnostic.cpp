// Why there is no sound: with no output at all, one stderr line names each
// step that failed and why, the libraries' own messages inside it rather
// than on lines of their own; the box's text does not change.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BancSon.h"
#include "CaptureErreurs.h"
#include "DossierTemporaire.h"
#include "EnPlace.h"
#include "FonctionsFluide.h"
#include "FonctionsPulse.h"
#include "ModuleSequenceur.h"
#include "PortAlsa.h"
#include "RelaisBibliotheques.h"
#include "SynthFluide.h"

namespace {
const char* const soundfont = "/usr/share/sounds/sf2/default-GM.sf2";

struct CasSansSon {
  const char* nom;
  std::string soundfont;
  std::vector<std::string> pilotes;
  std::vector<std::string> attendus;  // in the line, in this order
  std::vector<std::string> absents;
  const char* fluide = nullptr;  // FluidSynth's library loaded from there instead
  const char* pulse = nullptr;   // libpulse likewise
};

bool contientDansLOrdre(const std::string& ligne, const std::vector<std::string>& morceaux) {
  std::size_t depuis = 0;
  for (const auto& m : morceaux) {
    const auto p = ligne.find(m, depuis);
    if (p == std::string::npos) return false;
    depuis = p + m.size();
  }
  return true;
}
}  // namespace

using Diagnostic_ = BancSon;

TEST_F(Diagnostic_, EachFailedStepIsNamedOnOneLineWithItsCause) {
  const bool sf = access(soundfont, R_OK) == 0;
  // No sound server to reach, and none started for us.
  VariableEnPlace serveur("PULSE_SERVER", "unix:/nonexistent/tonalites/pulse/native");
  VariableEnPlace alsa("ALSA_CONFIG_PATH", "/nonexistent/tonalites/alsa.conf");
  DossierTemporaire dossier("sf");
  const std::string wave = (dossier.chemin / "la.wav").string();
  const std::string court = (dossier.chemin / "court.sf2").string();
  ecritOctets(wave, std::string("RIFF") + std::string("\x24\x00\x00\x00", 4) + "WAVEfmt " + std::string(32, '\0'));
  ecritOctets(court, "RIFF");
  std::vector<CasSansSon> cas = {
      {"missing soundfont",
       "/nonexistent/default-GM.sf2",
       {"pulseaudio"},
       {"pas de son: ", "soundfont /nonexistent/default-GM.sf2: No such file or directory"},
       {"sortie audio"}},
      {"not a soundfont", "/etc/hostname", {"pulseaudio"}, {"soundfont /etc/hostname: pas un fichier SoundFont"}, {}},
      {"a RIFF file of another form", wave, {"pulseaudio"}, {"soundfont " + wave + ": pas un fichier SoundFont"}, {}},
      {"shorter than a header", court, {"pulseaudio"}, {"soundfont " + court + ": pas un fichier SoundFont"}, {}},
  };
  if (sf) {
    // Our stream needs no FluidSynth: the library is missed by FluidSynth's own driver, tried next.
    cas.push_back({"no synthesiser library",
                   soundfont,
                   {"pulseaudio", "alsa"},
                   {"pas de son: ", "sortie audio pulseaudio: ne s'ouvre pas (PulseAudio: ",
                    "FluidSynth: impossible de charger la bibliothèque libfluidsynth-absente.so.3 ("},
                   {"soundfont"},
                   "libfluidsynth-absente.so.3"});
    cas.push_back({"no sound server library",
                   soundfont,
                   {"pulseaudio"},
                   {"pas de son: ", "sortie audio pulseaudio: ne s'ouvre pas (PulseAudio: impossible de charger la "
                                    "bibliothèque libpulse-absente.so.0 ("},
                   {"soundfont"},
                   nullptr,
                   "libpulse-absente.so.0"});
  }
  if (sf) {
    cas.push_back({"no sound server",
                   soundfont,
                   {"pulseaudio", "alsa"},
                   {"pas de son: ", "sortie audio pulseaudio: ne s'ouvre pas (PulseAudio: ",
                    "sortie audio alsa: ne s'ouvre pas ("},
                   {"soundfont"}});
  }
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const ChargementFluide autreFluide = c.fluide != nullptr ? chargeFluide(c.fluide) : chargementFluide();
    const RemplaceFluide fluide(autreFluide);
    const ChargementPulse autrePulse = c.pulse != nullptr ? chargePulse(c.pulse) : chargementPulse();
    const RemplacePulse pulse(autrePulse);
    ReglagesSynth r;
    r.soundfont = c.soundfont;
    r.pilotes = c.pilotes;
    ListePeripheriques l;
    l.push_back(std::make_unique<PeripheriqueSynth>(r));
    l.push_back(std::make_unique<PeripheriquePortAlsa>());
    remplacePeripheriques(std::move(l));
    sys.messages.clear();
    std::vector<std::string> lignes;
    {
      CaptureErreurs erreurs;
      creeMidi();
      lignes = erreurs.lignes();
    }
    EXPECT_EQ(Midi->Etat, -1);
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0], "Aucun instrument MIDI n'a été trouvé");
    ASSERT_EQ(lignes.size(), 1u) << "one line, the libraries' messages inside it:\n"
                                 << ::testing::PrintToString(lignes);
    EXPECT_EQ(lignes[0].rfind(program_invocation_short_name + std::string(": pas de son: "), 0), 0u) << lignes[0];
    EXPECT_TRUE(contientDansLOrdre(lignes[0], c.attendus)) << lignes[0];
    for (const auto& a : c.absents) EXPECT_EQ(lignes[0].find(a), std::string::npos) << lignes[0];
    // Whether an ALSA sequencer exists is always said, whatever the machine has.
    EXPECT_NE(lignes[0].find("séquenceur ALSA: "), std::string::npos) << lignes[0];
    fermeMidi();
  }
}

TEST_F(Diagnostic_, AWorkingOutputSaysNothing) {
  CaptureErreurs erreurs;
  creeMidi();
  EXPECT_EQ(Midi->Etat, 0);
  fermeMidi();
  EXPECT_EQ(erreurs.texte(), "");
}

// The sequencer port's code is a module the program loads from beside
// itself: a test program of the build tree finds the build tree's module.
TEST(ModuleSequenceur, TheProgramFindsTheModuleOfItsOwnTree) {
  const std::string chemin = cheminModuleSequenceur();
  ASSERT_FALSE(chemin.empty());
  EXPECT_TRUE(std::filesystem::path(chemin).is_absolute()) << chemin;
  std::error_code e;
  EXPECT_TRUE(std::filesystem::equivalent(chemin, TONALITES_MODULE_CONSTRUIT, e)) << chemin << " " << e.message();
  const ChargementSequenceur& module = chargementSequenceur();
  EXPECT_TRUE(module) << module.pourquoi;
  EXPECT_NE(module.f.ouvre, nullptr);
}

// Whatever is at the module's path, trying the port is one failed step
// named "séquenceur ALSA" that says what went wrong (or an open port), never
// a crash nor a line of its own.
TEST(ModuleSequenceur, EachModuleFaultIsOneStepOfTheLine) {
  DossierTemporaire dossier("module");
  const std::string texte = (dossier.chemin / "sequenceur-alsa.so").string();
  ecritOctets(texte, "pas un module\n");
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::printf), &info), 0);
  const std::string libc = info.dli_fname;  // a real library, without the entry point
  struct Cas {
    const char* nom;
    std::string chemin;  // empty: the program's own module
    std::vector<std::string> attendus;
  };
  const std::vector<Cas> cas = {
      {"the module beside the program", "", {"séquenceur ALSA: "}},
      {"no module there",
       "/nonexistent/tonalites/sequenceur-alsa.so",
       {"séquenceur ALSA: impossible de charger la bibliothèque /nonexistent/tonalites/sequenceur-alsa.so (",
        "No such file or directory"}},
      {"a file that is not a module", texte, {"séquenceur ALSA: impossible de charger la bibliothèque " + texte}},
      {"a library without the entry point",
       libc,
       {"séquenceur ALSA: la bibliothèque " + libc + " n'a pas la fonction tonalites_ouvre_port_sequenceur"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const ChargementSequenceur autre = c.chemin.empty() ? chargementSequenceur() : chargeSequenceur(c.chemin.c_str());
    const RemplaceSequenceur module(autre);
    Diagnostic d;
    const ServicesSortie services;
    const ContexteSon contexte{d, services};
    PeripheriquePortAlsa port;
    std::vector<std::string> lignes;
    bool present = false;
    {
      CaptureErreurs erreurs;
      present = port.present(contexte);
      lignes = erreurs.lignes();
    }
    EXPECT_EQ(lignes, std::vector<std::string>{}) << "nothing on stderr of its own";
    if (c.chemin.empty()) {
      // The module answered: an open port, or the sequencer's own state.
      if (present) continue;
      ASSERT_EQ(d.echecs().size(), 1u) << d.ligne();
      EXPECT_TRUE(d.ligne().rfind("séquenceur ALSA: absent: ", 0) == 0 ||
                  d.ligne().rfind("séquenceur ALSA: présent, aucun port de sortie", 0) == 0)
          << d.ligne();
      continue;
    }
    EXPECT_FALSE(present);
    EXPECT_EQ(port.ouvre(contexte), nullptr);
    ASSERT_EQ(d.echecs().size(), 2u) << "one step each time it is tried: " << d.ligne();
    EXPECT_EQ(d.echecs()[0], d.echecs()[1]);
    EXPECT_TRUE(contientDansLOrdre(d.ligne(), c.attendus)) << d.ligne();
  }
}

// The libraries call their log from any thread: each message goes to the
// latest step listening, whichever thread said it; with none listening an
// error waits for the next line about the output (the first four) and a
// warning is dropped; a step that has ended hears nothing more.
TEST(RelaisBibliotheques, MessagesFromAnyThreadReachTheStepListeningOrWaitWhenNone) {
  const auto ditSurUnAutreFil = [](const char* texte, bool grave) {
    std::thread([=] { messageBibliotheque("FluidSynth", texte, grave); }).join();
  };
  messagesSansEcoute();  // nothing left from elsewhere
  Diagnostic recherche, ouverture;
  {
    const EcouteBibliotheques e1(recherche);
    ditSurUnAutreFil("a\nb", false);
    {
      const EcouteBibliotheques e2(ouverture);
      ditSurUnAutreFil("pendant l'ouverture", true);
    }
    ditSurUnAutreFil("après", true);
  }
  EXPECT_EQ(recherche.messages(), "FluidSynth: a b / FluidSynth: après");
  EXPECT_EQ(ouverture.messages(), "FluidSynth: pendant l'ouverture");
  ditSurUnAutreFil("un avertissement", false);
  for (int k = 1; k <= 5; ++k) ditSurUnAutreFil(("erreur " + std::to_string(k)).c_str(), true);
  EXPECT_EQ(recherche.messages(), "") << "ended: hears nothing more";
  EXPECT_EQ(messagesSansEcoute(),
            "FluidSynth: erreur 1 / FluidSynth: erreur 2 / FluidSynth: erreur 3 / FluidSynth: erreur 4");
  EXPECT_EQ(messagesSansEcoute(), "") << "said once";
}
