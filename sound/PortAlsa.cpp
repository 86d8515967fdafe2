#include "PortAlsa.h"

#include <string>

#include "Diagnostic.h"
#include "JournauxSon.h"
#include "ModuleSequenceur.h"
#include "RelaisBibliotheques.h"

namespace {
void relais(const char* source, const char* texte, bool grave) {
  messageBibliotheque(source != nullptr ? source : "", texte != nullptr ? texte : "", grave);
}

void echec(Diagnostic& d, const std::string& raison) {
  const std::string dit = d.messages();
  d.echec("séquenceur ALSA", dit.empty() ? raison : raison + " (" + dit + ")");
}

// The first output port that is not "Midi Through", opened; null when there
// is none, no ALSA sequencer at all, or no module to reach it.
std::unique_ptr<Instrument> premierPort(Diagnostic& d) {
  const ChargementSequenceur& module = chargementSequenceur();
  if (!module) {
    echec(d, module.pourquoi);
    return nullptr;
  }
  // The module brought ALSA's library: its messages now go to the relay.
  captureJournalAlsa();
  const EcouteBibliotheques ecoute(d);
  std::string pourquoi;
  std::unique_ptr<Instrument> port(module.f.ouvre(&relais, &pourquoi));
  if (!port) echec(d, pourquoi.empty() ? "ne s'ouvre pas" : pourquoi);
  return port;
}
}  // namespace

PeripheriquePortAlsa::PeripheriquePortAlsa() = default;
PeripheriquePortAlsa::~PeripheriquePortAlsa() = default;

bool PeripheriquePortAlsa::present(const ContexteSon& c) {
  if (!essaye_) {
    essaye_ = true;
    pret_ = premierPort(c.diag);
    trouve_ = pret_ != nullptr;
  }
  return trouve_;
}

std::unique_ptr<Instrument> PeripheriquePortAlsa::ouvre(const ContexteSon& c) {
  return pret_ ? std::move(pret_) : premierPort(c.diag);
}
