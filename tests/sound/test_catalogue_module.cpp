// The program's back ends with sound libraries come from a module it loads on
// the output's worker. The module built with the program loads and tries its
// own back ends; a module that is missing or is no module is no device, and
// the output's diagnostic says which file and why, once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CatalogueModule.h"
#include "Diagnostic.h"
#include "DossierTemporaire.h"
#include "EnPlace.h"

using ::testing::HasSubstr;

TEST(CatalogueModule, AModuleThatDoesNotLoadIsNoDeviceAndSaysWhy) {
  DossierTemporaire dossier("module");
  const std::string texte = (dossier.chemin / "texte.so").string();
  ecritOctets(texte, std::string(4096, 'x'));
  const struct {
    const char* cas;
    std::string chemin;
    const char* raison;
  } cas[] = {
      {"missing", (dossier.chemin / "absent.so").string(), "No such file"},
      {"not a module", texte, "invalid ELF header"},
      {"program's folder unknown", "", "chemin du programme inconnu"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    Diagnostic d;
    {
      CollecteDiagnostic collecte(d);
      auto p = peripheriqueModule(c.chemin);
      EXPECT_FALSE(p->present());
      EXPECT_FALSE(p->present()) << "asked again";
      EXPECT_EQ(p->ouvre(), nullptr);
    }
    ASSERT_EQ(d.echecs().size(), 1u) << d.ligne();
    EXPECT_THAT(d.ligne(), HasSubstr("module son " + (c.chemin.empty() ? "(introuvable)" : c.chemin)));
    EXPECT_THAT(d.ligne(), HasSubstr(c.raison));
  }
}

TEST(CatalogueModule, TheBuiltModuleLoadsAndTriesItsOwnBackEnds) {
  // No sound server to reach or start, no ALSA device: the module's back ends
  // then fail each on its own step, which shows they ran.
  DossierTemporaire dossier("module");
  ecritOctets(dossier.chemin / "client.conf", "autospawn = no\n");
  ecritOctets(dossier.chemin / "alsa.conf", "");
  const VariableEnPlace runtime{"XDG_RUNTIME_DIR", dossier.chemin.string()};
  const VariableEnPlace client{"PULSE_CLIENTCONFIG", (dossier.chemin / "client.conf").string()};
  const VariableEnPlace serveur{"PULSE_SERVER", (dossier.chemin / "aucun").string()};
  const VariableEnPlace alsa{"ALSA_CONFIG_PATH", (dossier.chemin / "alsa.conf").string()};
  Diagnostic d;
  CollecteDiagnostic collecte(d);
  auto p = peripheriqueModule(MODULE_SON);
  EXPECT_FALSE(p->present());
  EXPECT_EQ(d.ligne().find("module son"), std::string::npos) << d.ligne();
  EXPECT_THAT(d.ligne(), HasSubstr("sortie audio pulseaudio"));
  EXPECT_THAT(d.ligne(), HasSubstr("séquenceur ALSA"));
}
