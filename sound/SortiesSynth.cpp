// The embedded synthesiser's audio outputs: our PulseAudio stream with its
// figures rendered ahead, or FluidSynth's own driver (ALSA) message by
// message; their life is the output's worker's (SortieAudio.h).

#include <algorithm>
#include <thread>

#include "Diagnostic.h"
#include "FonctionsFluide.h"
#include "SynthFluide.h"

bool SynthFluide::ouvrePilote(Diagnostic& diag) {
  for (const std::string& nom : reglages_.pilotes) {
    if (nom == "jack") continue;  // needs a server of its own, and crashes without one
    diag.oublieMessages();
    diag.etape("sortie audio " + nom);
    if (nom == "pulseaudio") {
      nouveauCalage(nom);
      auto flux = std::make_unique<FluxPulse>(reglages_.horloge, FluxPulse::Reglages{reglages_.frequence, reglages_.latence});
      std::string raison;
      if (flux->ouvre(reglages_.borneOuverture, raison)) {
        flux_ = std::move(flux);
        if (rendu_) rendu_->branche(flux_.get());
        pilote_ = nom;
        muet_ = false;
        pulse_ = true;
        rend_ = true;
        return true;
      }
      flux.reset();  // its thread ends here
      diag.echecAvecMessages("sortie audio " + nom,
            "ne s'ouvre pas (PulseAudio: " + raison + " ; latence " + std::to_string(reglages_.latence.count()) +
                " ms, attente " + std::to_string(reglages_.borneOuverture.count()) + " ms au plus)");
      continue;
    }
    // FluidSynth's own driver: its library and settings first.
    fluid_settings_t* reglagesFluide = chargeur_.reglages(diag);
    if (reglagesFluide == nullptr) continue;
    fluide().fluid_settings_setstr(reglagesFluide, "audio.driver", nom.c_str());
    nouveauCalage(nom);  // how much this driver buffers
    driver_ = fluide().new_fluid_audio_driver2(reglagesFluide, &SynthFluide::rappelAudio, this);
    if (driver_ != nullptr) {
      pilote_ = nom;
      rend_ = true;
      diag.oublieMessages();
      return true;
    }
    diag.echecAvecMessages("sortie audio " + nom,
          "ne s'ouvre pas (" + std::to_string(reglages_.taillePeriode()) + " x " + std::to_string(reglages_.periodes) +
              " trames)");
  }
  return false;
}

void SynthFluide::fermeAudio() {
  rend_ = false;
  pulse_ = false;
  if (rendu_) rendu_->branche(nullptr);  // it writes no more to the stream
  flux_.reset();  // its thread stops before this returns
  if (driver_ != nullptr) fluide().delete_fluid_audio_driver(driver_);  // likewise
  driver_ = nullptr;
}

SortieAudio::Signaux SynthFluide::signaux() const {
  Signaux s;
  if (!flux_) return s;
  s.suivis = true;
  s.perdue = flux_->perdu();
  s.derniereDemande = flux_->derniereDemande();
  return s;
}

bool SynthFluide::veille() {
  if (!flux_) return false;
  if (rendu_) rendu_->vide();  // nothing written after the flush
  flux_->veille();
  return true;
}

void SynthFluide::muette(bool m) {
  muet_ = m;
  // Stalled: what the server still holds would play late.
  if (m && rendu_) rendu_->vide();
}

bool SynthFluide::joueFigure(const Partition& p, std::chrono::nanoseconds) {
  if (!rendu_ || reglages_.pilotes.empty()) return false;
  if (!pulse_.load()) return rend_.load() ? false : true;  // ALSA: message by message; closed: silent
  if (!muet_.load()) rendu_->joue(p);
  return true;
}

void SynthFluide::coupe() {
  if (rendu_ && pulse_.load()) rendu_->coupe();
}

void SynthFluide::reveil() {
  if (!flux_) return;
  {
    std::lock_guard<std::mutex> l(verrou_);
    file_.clear();  // nothing from before the pause
  }
  muet_ = false;
  flux_->reveil();
}

void SynthFluide::laisseFinir() {
  // Called on the output's worker, never on the GUI thread: short real
  // sleeps, bounded on the owner's clock.
  if (pulse_.load() && rendu_) {
    // The closing fade written, then heard: the stream's target and the fade.
    if (rendu_->attendRepos(std::chrono::milliseconds(200)))
      std::this_thread::sleep_for(reglages_.latence +
                                  RenduFigures::Reglages{}.fondu);
    return;
  }
  const auto limite = reglages_.horloge() + std::chrono::milliseconds(static_cast<int>(latenceMs()) + 200);
  while (rend_ && reglages_.horloge() < limite) {
    {
      std::lock_guard<std::mutex> l(verrou_);
      if (file_.empty()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int SynthFluide::rappelAudio(void* donnees, int len, int nfx, float* fx[], int nout, float* out[]) {
  auto* s = static_cast<SynthFluide*>(donnees);
  const auto maintenant = s->reglages_.horloge();
  s->calage_->observe(s->rendus_.load(), maintenant);
  fluid_synth_t* synth = s->chargeur_.synth();
  if (synth == nullptr) {  // silence until the soundfont is loaded
    for (int i = 0; i < nout; ++i) std::fill(out[i], out[i] + len, 0.0f);
    s->rendus_ += len;
    return FLUID_OK;
  }
  constexpr int max = 8;
  nout = std::min(nout, max);
  nfx = std::min(nfx, max);
  float* o[max];
  float* f[max];
  for (int fait = 0; fait < len;) {
    const int k = std::min(bloc, len - fait);
    s->appliqueEcheances(maintenant);
    for (int i = 0; i < nout; ++i) o[i] = out[i] + fait;
    int nf = nfx;
    if (nfx == 0 && nout >= 2) {  // effects mixed into the dry output
      f[0] = o[0], f[1] = o[1], f[2] = o[0], f[3] = o[1];
      nf = 4;
    } else {
      for (int i = 0; i < nfx; ++i) f[i] = fx[i] + fait;
    }
    fluide().fluid_synth_process(synth, k, nf, f, nout, o);
    s->rendus_ += k;
    fait += k;
  }
  return FLUID_OK;
}
