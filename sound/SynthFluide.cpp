#include "SynthFluide.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Diagnostic.h"
#include "FonctionsFluide.h"
#include "MessagesFluide.h"
#include "RelaisBibliotheques.h"
#include "Systeme.h"

SynthFluide::SynthFluide(const ReglagesSynth& r) : reglages_(r), chargeur_(r) {}

std::unique_ptr<SynthFluide> SynthFluide::cree(const ReglagesSynth& r, Diagnostic& diag) {
  const EcouteBibliotheques ecoute(diag);
  std::unique_ptr<SynthFluide> s(new SynthFluide(r));
  // The file alone: FluidSynth's library loads with the synthesiser (behind
  // our open stream), or before its own driver opens.
  if (!s->chargeur_.prepare(diag)) return nullptr;
  // Sample 0 is now; with a driver its calls correct this from the first one on.
  s->nouveauCalage("");
  if (r.pilotes.empty()) {
    if (!s->chargeur_.chargeMaintenant(diag)) return nullptr;
  } else {
    if (std::find(r.pilotes.begin(), r.pilotes.end(), "pulseaudio") != r.pilotes.end()) {
      SynthFluide* brut = s.get();
      RenduFigures::Reglages rr;
      rr.frequence = r.frequence;
      rr.premiere = r.taillePeriode();
      rr.suivantes = 8 * r.taillePeriode();
      s->rendu_ = std::make_unique<RenduFigures>(
          [brut] { return brut->chargeur_.synth(); },
          r.horloge, rr);
    }
    // The output first: it is what tells whether there is a device. Until
    // the synthesiser exists (FluidSynth's library loaded and the synthesiser
    // created behind the shown window with the soundfont's load), the output
    // renders silence; a library that does not load then leaves it never
    // ready, with its reason (attendPret, pourquoiJamais).
    if (!s->ouvrePilote(diag)) return nullptr;
    s->chargeur_.chargeEnFond();
  }
  return s;
}

void SynthFluide::reprend() {
  {
    std::lock_guard<std::mutex> l(verrou_);
    file_.clear();
  }
  if (fluid_synth_t* s = chargeur_.synth()) fluide().fluid_synth_all_sounds_off(s, -1);
  nouveauCalage(pilote_);
}

void SynthFluide::nouveauCalage(const std::string& pilote) {
  // The sample clock stood still while nothing rendered: the next driver's
  // first call sets the mapping again, as at the start. With an output this
  // runs on its worker: the thread-safe clock, not the program's system.
  const auto maintenant = reglages_.pilotes.empty() ? systeme().monotone() : reglages_.horloge();
  const auto rendu = std::chrono::nanoseconds(std::int64_t{1'000'000'000} * rendus_.load() / reglages_.frequence);
  std::lock_guard<std::mutex> l(verrou_);
  calage_ = std::make_unique<CalageSon>(reglagesCalage(pilote), maintenant - rendu);
}

SynthFluide::~SynthFluide() {
  chargeur_.attendFin();  // the load cannot be interrupted: tens of ms
  if (driver_ != nullptr || flux_) {
    laisseFinir();  // the closing All Notes Off heard
    fermeAudio();   // the driver before the synthesiser it renders
  }
  rendu_.reset();  // its thread ends before the synthesiser goes (with chargeur_)
}

CalageSon::Reglages SynthFluide::reglagesCalage(const std::string& pilote) const {
  CalageSon::Reglages c;
  c.frequence = reglages_.frequence;
  c.avance = reglages_.latenceEchantillons();
  // What the driver holds ahead of the ear when it calls: ALSA's buffer of
  // every period (offline: the same, unused).
  (void)pilote;
  c.tampon = std::chrono::nanoseconds(std::int64_t{1'000'000'000} * reglages_.taillePeriode() * reglages_.periodes /
                                      reglages_.frequence);
  return c;
}

void SynthFluide::envoie(std::uint32_t message) { envoiePrevu(message, systeme().monotone()); }

void SynthFluide::envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) {
  // Until the soundfont is loaded nothing renders through the synthesiser:
  // a message then is dropped (the figure waits for the load beforehand,
  // bounded, attendPret).
  if (!reglages_.pilotes.empty() && chargeur_.synth() == nullptr) return;
  if (pulse_.load()) {
    // Figures come whole (joueFigure): a single message here is the end's
    // All Notes Off, which ends what is queued.
    if ((message & 0xF0) == 0xB0 && (message >> 8 & 0x7F) == 123) coupe();
    return;
  }
  const auto envoi = std::min(prevu, systeme().monotone());
  std::lock_guard<std::mutex> l(verrou_);
  if (!reglages_.pilotes.empty() && (!rend_ || muet_)) return;  // no driver renders now
  // With a driver, messages more than a second overdue mean nothing renders
  // any more (the sound server went away): drop them rather than pile up.
  while (!reglages_.pilotes.empty() && !file_.empty() && file_.front().envoi < envoi - std::chrono::seconds(1))
    file_.pop_front();
  file_.push_back({envoi, message});  // played in this order
}

void SynthFluide::appliqueEcheances(std::chrono::nanoseconds rendu) {
  const std::int64_t debut = rendus_.load();
  // Taken under the lock, played after it: FluidSynth is never called with it held.
  constexpr std::size_t lot = 32;
  std::uint32_t dus[lot];
  for (std::size_t n = lot; n == lot;) {
  n = 0;
  {
    std::lock_guard<std::mutex> l(verrou_);
    while (!file_.empty() && n < lot) {
      const Evenement e = file_.front();
      const std::int64_t echeance = calage_->echeance(e.envoi);
      if (echeance >= debut + bloc) break;
      file_.pop_front();
      if (echeance < debut - bloc) ++enRetard_;
      const int statut = static_cast<int>(e.message & 0xFF);
      const int d2 = static_cast<int>(e.message >> 16 & 0x7F);
      calage_->joue(e.envoi, debut, rendu, (statut & 0xF0) == 0x90 && d2 > 0);
      dus[n++] = e.message;
    }
  }
  for (std::size_t k = 0; k < n; ++k) appliqueMessage(chargeur_.synth(), dus[k]);
  }
}

void SynthFluide::rend(int n, float* gauche, float* droite) {
  const auto maintenant = systeme().monotone();
  for (int fait = 0; fait < n;) {
    const int k = std::min(bloc, n - fait);
    appliqueEcheances(maintenant);
    fluide().fluid_synth_write_float(chargeur_.synth(), k, gauche + fait, 0, 1, droite + fait, 0, 1);
    rendus_ += k;
    fait += k;
  }
}
