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
#include "Portillon.h"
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
  fluid_settings_setint(settings_, "audio.period-size", reglages_.taillePeriode);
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
    attendChargements(std::chrono::seconds(1));  // behind the window's first frame (Portillon.h)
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
      auto flux = std::make_unique<FluxPulse>(static_cast<FluxPulse::Source&>(*this), reglages_.horloge,
                                              FluxPulse::Reglages{reglages_.frequence, reglages_.cible});
      std::string raison;
      if (flux->ouvre(reglages_.borneOuverture, raison)) {
        flux_ = std::move(flux);
        pilote_ = nom;
        muet_ = false;
        rend_ = true;
        return true;
      }
      flux.reset();  // its thread ends here
      echec(diag, "sortie audio " + nom, "ne s'ouvre pas (PulseAudio: " + raison + ")");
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
    echec(diag, "sortie audio " + nom, "ne s'ouvre pas");
  }
  return false;
}

void SynthFluide::fermeAudio() {
  rend_ = false;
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
  flux_->veille();
  return true;
}

void SynthFluide::reveil() {
  if (!flux_) return;
  {
    std::lock_guard<std::mutex> l(verrou_);
    file_.clear();  // nothing from before the pause
  }
  // The heard position stood still while corked: the next request maps anew.
  recale_ = true;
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
    // Let the last scheduled messages (the closing All Notes Off) be heard.
    const int attenteMax = static_cast<int>(latenceMs()) + 200;
    for (int attendu = 0; attendu < attenteMax; attendu += 5) {
      {
        std::lock_guard<std::mutex> l(verrou_);
        if (file_.empty()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // on the worker, not the GUI thread
    }
    fermeAudio();  // the driver before the synthesiser it renders
  }
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

CalageSon::Reglages SynthFluide::reglagesCalage(const std::string& pilote) const {
  CalageSon::Reglages c;
  c.frequence = reglages_.frequence;
  c.avance = reglages_.latenceEchantillons();
  if (pilote == "pulseaudio") {
    // Readings are the frame heard at each request, from the stream's own
    // latency: exact, so each one counts (no window), and a drop is the
    // output really falling behind.
    c.avance = static_cast<std::int64_t>(reglages_.avancePulse.count()) * reglages_.frequence / 1000;
    c.fenetre = std::chrono::nanoseconds(0);
    c.tampon = std::chrono::hours(1);
    return c;
  }
  // What the driver holds ahead of the ear when it calls: ALSA's buffer of
  // every period; PulseAudio's stream one period only (FluidSynth asks for a
  // target length of one period), so there a call late by more than a
  // period means the output ran dry, and the mapping must follow at once:
  // taken for a mere late wake-up, the drop was followed a second later
  // only, and a note placed meanwhile came that much late (25 ms under a
  // compile load).
  const int periodes = pilote == "pulseaudio" ? 1 : reglages_.periodes;
  c.tampon = std::chrono::nanoseconds(std::int64_t{1'000'000'000} * reglages_.taillePeriode * periodes /
                                      reglages_.frequence);
  return c;
}

void SynthFluide::envoie(std::uint32_t message) { envoiePrevu(message, systeme().monotone()); }

void SynthFluide::envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) {
  // Until the soundfont is loaded nothing renders through the synthesiser:
  // a message then is dropped (the figure waits for the load beforehand,
  // bounded, attendPret).
  if (!reglages_.pilotes.empty() && !synthPret_.load(std::memory_order_acquire)) return;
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
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t m = dus[k];
    const int statut = static_cast<int>(m & 0xFF);
    const int canal = statut & 0x0F;
    const int d1 = static_cast<int>(m >> 8 & 0x7F);
    const int d2 = static_cast<int>(m >> 16 & 0x7F);
    switch (statut & 0xF0) {
      case 0x90:
        if (d2 > 0) {
          fluid_synth_noteon(synth_, canal, d1, d2);
          break;
        }
        [[fallthrough]];
      case 0x80:
        fluid_synth_noteoff(synth_, canal, d1);
        break;
      case 0xB0:
        fluid_synth_cc(synth_, canal, d1, d2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_, canal, d1);
        break;
      case 0xE0:
        fluid_synth_pitch_bend(synth_, canal, d1 | d2 << 7);
        break;
      default:
        break;
    }
  }
  }
}

void SynthFluide::remplit(float* entrelace, int trames, std::int64_t premiere, std::int64_t entendue,
                          std::chrono::nanoseconds maintenant) {
  (void)premiere;  // rendus_ counts the same frames: this stream is its only renderer
  if (recale_.exchange(false)) {
    // After an uncork: the heard position stood still meanwhile.
    std::lock_guard<std::mutex> l(verrou_);
    calage_ = std::make_unique<CalageSon>(reglagesCalage(pilote_), maintenant);
    calage_->observe(rendus_.load(), maintenant);
  }
  if (entendue >= 0) calage_->observe(entendue, maintenant);
  if (!synthPret_.load(std::memory_order_acquire)) {  // silence until the soundfont is loaded
    std::fill(entrelace, entrelace + 2 * trames, 0.0f);
    rendus_ += trames;
    return;
  }
  for (int fait = 0; fait < trames;) {
    const int k = std::min(bloc, trames - fait);
    appliqueEcheances(maintenant);
    float* o = entrelace + 2 * fait;
    fluid_synth_write_float(synth_, k, o, 0, 2, o, 1, 2);
    rendus_ += k;
    fait += k;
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
