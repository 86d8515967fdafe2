#include "SynthFluide.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "AlsaMuet.h"
#include "Systeme.h"

namespace {
constexpr int bloc = 64;  // FluidSynth renders in blocks of 64 frames

double secondes(std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); }

// FluidSynth reports to stderr by default; a failed driver is an expected
// outcome here (the next back end is tried), not something to print.
void tairJournal() {
  static const bool fait = [] {
    for (int niveau : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(niveau, nullptr, nullptr);
    return true;
  }();
  (void)fait;
}
}  // namespace

SynthFluide::SynthFluide(const ReglagesSynth& r) : reglages_(r) {}

std::unique_ptr<SynthFluide> SynthFluide::cree(const ReglagesSynth& r) {
  tairJournal();
  tairAlsa();
  std::unique_ptr<SynthFluide> s(new SynthFluide(r));
  if (!s->charge()) return nullptr;
  // Sample 0 is now; with a driver its calls correct this from the first one on.
  s->decalage_ = -r.frequence * secondes(systeme().monotone());
  if (!r.pilotes.empty() && !s->ouvrePilote()) return nullptr;
  return s;
}

bool SynthFluide::charge() {
  settings_ = new_fluid_settings();
  if (settings_ == nullptr) return false;
  fluid_settings_setnum(settings_, "synth.sample-rate", reglages_.frequence);
  fluid_settings_setnum(settings_, "synth.gain", reglages_.gain);
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(settings_, "audio.period-size", reglages_.taillePeriode);
  fluid_settings_setint(settings_, "audio.periods", reglages_.periodes);
  synth_ = new_fluid_synth(settings_);
  if (synth_ == nullptr) return false;
  // Only a SoundFont file: FluidSynth hands anything else to its DLS loader,
  // which complains on stderr about a file that is neither.
  if (access(reglages_.soundfont.c_str(), R_OK) != 0 || fluid_is_soundfont(reglages_.soundfont.c_str()) == 0)
    return false;
  return fluid_synth_sfload(synth_, reglages_.soundfont.c_str(), 1) != FLUID_FAILED;
}

bool SynthFluide::ouvrePilote() {
  for (const std::string& nom : reglages_.pilotes) {
    if (nom == "jack") continue;  // needs a server of its own, and crashes without one
    fluid_settings_setstr(settings_, "audio.driver", nom.c_str());
    driver_ = new_fluid_audio_driver2(settings_, &SynthFluide::rappelAudio, this);
    if (driver_ != nullptr) {
      pilote_ = nom;
      return true;
    }
  }
  return false;
}

SynthFluide::~SynthFluide() {
  if (driver_ != nullptr) {
    // Let the last scheduled messages (the closing All Notes Off) be heard.
    const int attenteMax = static_cast<int>(latenceMs()) + 200;
    for (int attendu = 0; attendu < attenteMax; attendu += 5) {
      {
        std::lock_guard<std::mutex> l(verrou_);
        if (file_.empty()) break;
      }
      systeme().dormir(5);
    }
    delete_fluid_audio_driver(driver_);  // the driver before the synthesiser it renders
  }
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::int64_t SynthFluide::echantillonDe(std::chrono::nanoseconds envoi) {
  return std::llround(reglages_.frequence * secondes(envoi) + decalage_.load()) + reglages_.latenceEchantillons();
}

void SynthFluide::envoie(std::uint32_t message) {
  const std::int64_t quand = echantillonDe(systeme().monotone());
  std::lock_guard<std::mutex> l(verrou_);
  // With a driver, messages more than a second overdue mean nothing renders
  // any more (the sound server went away): drop them rather than pile up.
  while (driver_ != nullptr && !file_.empty() && file_.front().echantillon < quand - reglages_.frequence)
    file_.pop_front();
  dernier_ = std::max(dernier_, quand);  // never before a message sent earlier
  file_.push_back({dernier_, message});
}

void SynthFluide::recaleHorloge(int /*len*/) {
  const double observe = static_cast<double>(rendus_.load()) - reglages_.frequence * secondes(systeme().monotone());
  if (!recale_) {
    decalage_ = observe;
    recale_ = true;
  } else {
    // Follows the sound card's clock slowly, smoothing the driver's jitter.
    decalage_ = decalage_.load() + (observe - decalage_.load()) / 64.0;
  }
}

void SynthFluide::appliqueEcheances() {
  const std::int64_t maintenant = rendus_.load();
  std::lock_guard<std::mutex> l(verrou_);
  while (!file_.empty() && file_.front().echantillon < maintenant + bloc) {
    const Evenement e = file_.front();
    file_.pop_front();
    if (e.echantillon < maintenant - bloc) ++enRetard_;
    const int statut = static_cast<int>(e.message & 0xFF);
    const int canal = statut & 0x0F;
    const int d1 = static_cast<int>(e.message >> 8 & 0x7F);
    const int d2 = static_cast<int>(e.message >> 16 & 0x7F);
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

int SynthFluide::rappelAudio(void* donnees, int len, int nfx, float* fx[], int nout, float* out[]) {
  auto* s = static_cast<SynthFluide*>(donnees);
  s->recaleHorloge(len);
  constexpr int max = 8;
  nout = std::min(nout, max);
  nfx = std::min(nfx, max);
  float* o[max];
  float* f[max];
  for (int fait = 0; fait < len;) {
    const int k = std::min(bloc, len - fait);
    s->appliqueEcheances();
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
  for (int fait = 0; fait < n;) {
    const int k = std::min(bloc, n - fait);
    appliqueEcheances();
    fluid_synth_write_float(synth_, k, gauche + fait, 0, 1, droite + fait, 0, 1);
    rendus_ += k;
    fait += k;
  }
}

bool PeripheriqueSynth::present() {
  if (!essaye_) {
    essaye_ = true;
    pret_ = SynthFluide::cree(reglages_);
    trouve_ = pret_ != nullptr;
  }
  return trouve_;
}

std::unique_ptr<Instrument> PeripheriqueSynth::ouvre() {
  if (pret_) return std::move(pret_);
  return SynthFluide::cree(reglages_);
}
