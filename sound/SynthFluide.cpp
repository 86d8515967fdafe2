#include "SynthFluide.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Diagnostic.h"
#include "JournauxSon.h"
#include "MessagesFluide.h"
#include "RelaisBibliotheques.h"
#include "Systeme.h"

namespace {
constexpr int bloc = 64;  // FluidSynth renders in blocks of 64 frames


// A failed step, with what the library said meanwhile.
void echec(Diagnostic& d, const std::string& etape, const std::string& raison) {
  const std::string dit = d.messages();
  d.echec(etape, dit.empty() ? raison : raison + " (" + dit + ")");
}

// Library messages of a step that went well are not kept.
void oublieMessages(Diagnostic& d) { d.messages(); }
}  // namespace

int ReglagesSynth::taillePeriode() const {
  const auto trames = static_cast<std::int64_t>(latence.count()) * frequence / 1000;
  int p = 64;  // FluidSynth's block
  while (p < trames) p *= 2;
  return p;
}

SynthFluide::SynthFluide(const ReglagesSynth& r) : reglages_(r) {}

std::unique_ptr<SynthFluide> SynthFluide::cree(const ReglagesSynth& r, Diagnostic& diag) {
  captureJournauxSon();
  const EcouteBibliotheques ecoute(diag);
  std::unique_ptr<SynthFluide> s(new SynthFluide(r));
  if (!s->prepare(diag)) return nullptr;
  // Sample 0 is now; with a driver its calls correct this from the first one on.
  s->nouveauCalage("");
  if (r.pilotes.empty()) {
    const bool charge = s->creeSynth(diag) && s->chargeSoundfont(diag);
    s->finitChargement(charge);
    if (!charge) return nullptr;
  } else {
    if (std::find(r.pilotes.begin(), r.pilotes.end(), "pulseaudio") != r.pilotes.end()) {
      SynthFluide* brut = s.get();
      RenduFigures::Reglages rr;
      rr.frequence = r.frequence;
      rr.premiere = r.taillePeriode();
      rr.suivantes = 4 * r.taillePeriode();
      s->rendu_ = std::make_unique<RenduFigures>(
          [brut]() -> fluid_synth_t* {
            return brut->synthPret_.load(std::memory_order_acquire) ? brut->synth_ : nullptr;
          },
          r.horloge, rr);
    }
    // The output first: it is what tells whether there is a device. Until
    // the synthesiser exists (its creation takes a few milliseconds, behind
    // the shown window with the soundfont's load), the output renders silence.
    if (!s->ouvrePilote(diag)) return nullptr;
    s->chargeEnFond();
  }
  return s;
}

bool SynthFluide::prepare(Diagnostic& diag) {
  const std::string etape = "soundfont " + reglages_.soundfont;
  diag.etape(etape);
  settings_ = new_fluid_settings();
  if (settings_ == nullptr) {
    echec(diag, "FluidSynth", "réglages non créés");
    return false;
  }
  fluid_settings_setnum(settings_, "synth.sample-rate", reglages_.frequence);
  fluid_settings_setnum(settings_, "synth.gain", reglages_.gain);
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  // 64 voices, not 256: a four-note chord takes eight (stereo samples), and
  // past 64 the oldest released tails give way first. Their buffers were
  // 2 MB of the peak.
  fluid_settings_setint(settings_, "synth.polyphony", 64);
  fluid_settings_setint(settings_, "audio.period-size", reglages_.taillePeriode());
  fluid_settings_setint(settings_, "audio.periods", reglages_.periodes);
  // Only a SoundFont file: FluidSynth hands anything else to its DLS loader,
  // which complains about a file that is neither.
  if (access(reglages_.soundfont.c_str(), R_OK) != 0) {
    echec(diag, etape, std::strerror(errno));
    return false;
  }
  if (fluid_is_soundfont(reglages_.soundfont.c_str()) == 0) {
    echec(diag, etape, "pas un fichier SoundFont");
    return false;
  }
  oublieMessages(diag);
  return true;
}

bool SynthFluide::creeSynth(Diagnostic& diag) {
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) {
    echec(diag, "FluidSynth", "synthétiseur non créé");
    return false;
  }
  return true;
}

bool SynthFluide::chargeSoundfont(Diagnostic& diag) {
  // Without the presets' reset, which would select one on all 16 channels and
  // with dynamic loading read the samples of each (the drum kit on channel
  // 10): the program plays the piano on channel 1 only, so only its samples
  // are read (FluidR3_GM: 10 MB less at the peak).
  const int id = fluid_synth_sfload(synth_, reglages_.soundfont.c_str(), 0);
  const bool charge = id != FLUID_FAILED && fluid_synth_program_select(synth_, 0, id, 0, 0) == FLUID_OK;
  if (!charge) echec(diag, "soundfont " + reglages_.soundfont, "chargement refusé");
  oublieMessages(diag);
  // From now on the output renders through the synthesiser: the load, which
  // holds its lock, is over.
  if (charge) synthPret_.store(true, std::memory_order_release);
  return charge;
}

void SynthFluide::finitChargement(bool charge, std::string pourquoi) {
  std::lock_guard<std::mutex> l(verrouCharge_);
  chargement_ = charge ? Chargement::fait : Chargement::echoue;
  pourquoiEchec_ = std::move(pourquoi);
  chargeFini_.notify_all();
}

void SynthFluide::chargeEnFond() {
  // At normal priority: at nice 10, two busy loops on two cores left it a
  // twentieth of a core, and the first question, 1 s after the window,
  // waited for it. Its outcome is the owner's to tell (attendPret): this
  // thread writes nothing.
  chargeur_ = std::thread([this] {
    Diagnostic d;
    bool charge;
    {
      const EcouteBibliotheques ecoute(d);
      charge = creeSynth(d) && chargeSoundfont(d);
    }
    finitChargement(charge, d.ligne());
  });
}

bool SynthFluide::attendSoundfont(std::chrono::milliseconds borne) {
  std::unique_lock<std::mutex> l(verrouCharge_);
  chargeFini_.wait_for(l, borne, [this] { return chargement_ != Chargement::enCours; });
  return chargement_ == Chargement::fait;
}

SortieAudio::Pret SynthFluide::attendPret(std::chrono::nanoseconds borne) {
  std::unique_lock<std::mutex> l(verrouCharge_);
  chargeFini_.wait_for(l, borne, [this] { return chargement_ != Chargement::enCours; });
  switch (chargement_) {
    case Chargement::fait:
      return Pret::oui;
    case Chargement::echoue:
      return Pret::jamais;
    case Chargement::enCours:
      break;
  }
  return Pret::pasEncore;
}

std::string SynthFluide::pourquoiJamais() const {
  std::lock_guard<std::mutex> l(verrouCharge_);
  return pourquoiEchec_;
}

bool SynthFluide::ouvrePilote(Diagnostic& diag) {
  for (const std::string& nom : reglages_.pilotes) {
    if (nom == "jack") continue;  // needs a server of its own, and crashes without one
    oublieMessages(diag);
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
      echec(diag, "sortie audio " + nom,
            "ne s'ouvre pas (PulseAudio: " + raison + " ; latence " + std::to_string(reglages_.latence.count()) +
                " ms, attente " + std::to_string(reglages_.borneOuverture.count()) + " ms au plus)");
      continue;
    }
    fluid_settings_setstr(settings_, "audio.driver", nom.c_str());
    nouveauCalage(nom);  // how much this driver buffers
    driver_ = new_fluid_audio_driver2(settings_, &SynthFluide::rappelAudio, this);
    if (driver_ != nullptr) {
      pilote_ = nom;
      rend_ = true;
      oublieMessages(diag);
      return true;
    }
    echec(diag, "sortie audio " + nom,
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
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);  // likewise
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

void SynthFluide::reprend() {
  {
    std::lock_guard<std::mutex> l(verrou_);
    file_.clear();
  }
  if (synthPret_.load(std::memory_order_acquire)) fluid_synth_all_sounds_off(synth_, -1);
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

SynthFluide::~SynthFluide() {
  if (chargeur_.joinable()) chargeur_.join();  // the load cannot be interrupted: tens of ms
  if (driver_ != nullptr || flux_) {
    laisseFinir();  // the closing All Notes Off heard
    fermeAudio();   // the driver before the synthesiser it renders
  }
  rendu_.reset();  // its thread ends before the synthesiser goes
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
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
  if (!reglages_.pilotes.empty() && !synthPret_.load(std::memory_order_acquire)) return;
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
  for (std::size_t k = 0; k < n; ++k) appliqueMessage(synth_, dus[k]);
  }
}

int SynthFluide::rappelAudio(void* donnees, int len, int nfx, float* fx[], int nout, float* out[]) {
  auto* s = static_cast<SynthFluide*>(donnees);
  const auto maintenant = s->reglages_.horloge();
  s->calage_->observe(s->rendus_.load(), maintenant);
  if (!s->synthPret_.load(std::memory_order_acquire)) {  // silence until the soundfont is loaded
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
    fluid_synth_process(s->synth_, k, nf, f, nout, o);
    s->rendus_ += k;
    fait += k;
  }
  return FLUID_OK;
}

void SynthFluide::rend(int n, float* gauche, float* droite) {
  const auto maintenant = systeme().monotone();
  for (int fait = 0; fait < n;) {
    const int k = std::min(bloc, n - fait);
    appliqueEcheances(maintenant);
    fluid_synth_write_float(synth_, k, gauche + fait, 0, 1, droite + fait, 0, 1);
    rendus_ += k;
    fait += k;
  }
}

namespace {
// The owner's clock, read by the output's threads.
ReglagesSynth avecServices(ReglagesSynth r, const ContexteSon& c) {
  if (c.services.horloge) r.horloge = c.services.horloge;
  return r;
}
}  // namespace

bool PeripheriqueSynth::present(const ContexteSon& c) {
  if (!essaye_) {
    essaye_ = true;
    pret_ = SynthFluide::cree(avecServices(reglages_, c), c.diag);
    trouve_ = pret_ != nullptr;
  }
  return trouve_;
}

std::unique_ptr<Instrument> PeripheriqueSynth::ouvre(const ContexteSon& c) {
  if (pret_) return std::move(pret_);
  return SynthFluide::cree(avecServices(reglages_, c), c.diag);
}
