#include "RenduFigures.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FluxPulse.h"
#include "FonctionsFluide.h"
#include "MessagesFluide.h"

RenduFigures::RenduFigures(std::function<fluid_synth_t*()> synth, Horloge horloge, Reglages r)
    : synth_(std::move(synth)), horloge_(std::move(horloge)), r_(r) {
  fil_ = std::thread([this] { tourne(); });
}

RenduFigures::~RenduFigures() {
  {
    std::lock_guard<std::mutex> l(m_);
    fin_ = true;
    cv_.notify_all();
  }
  fil_.join();
}

void RenduFigures::ordonne(Ordre o, std::optional<Partition> p) {
  std::lock_guard<std::mutex> l(m_);
  ordre_ = o;
  suivante_ = std::move(p);
  cv_.notify_all();
}

void RenduFigures::joue(const Partition& p) { ordonne(Ordre::joue, p); }

void RenduFigures::coupe() { ordonne(Ordre::coupe); }

void RenduFigures::vide() {
  ordonne(Ordre::vide);
  attendRepos(std::chrono::milliseconds(200));
}

void RenduFigures::branche(FluxPulse* flux) {
  std::unique_lock<std::mutex> l(m_);
  flux_ = flux;
  ordre_ = Ordre::rien;  // nothing of the former stream goes to the new one
  suivante_.reset();
  cv_.notify_all();
  // The thread leaves its work at its next part: a render of 8192 frames, a write.
  cv_.wait(l, [this] { return !occupe_; });
}

bool RenduFigures::attendRepos(std::chrono::nanoseconds borne) {
  std::unique_lock<std::mutex> l(m_);
  return cv_.wait_for(l, borne, [this] { return !occupe_ && ordre_ == Ordre::rien; });
}

int RenduFigures::figuresRendues() const {
  std::lock_guard<std::mutex> l(m_);
  return rendues_;
}

bool RenduFigures::interrompu() {
  std::lock_guard<std::mutex> l(m_);
  return ordre_ != Ordre::rien || fin_ || flux_ != enCours_;
}

void RenduFigures::tourne() {
  pthread_setname_np(pthread_self(), "tonalites-rendu");
  for (;;) {
    Ordre o;
    std::optional<Partition> p;
    {
      std::unique_lock<std::mutex> l(m_);
      occupe_ = false;
      cv_.notify_all();
      cv_.wait(l, [this] { return ordre_ != Ordre::rien || fin_; });
      if (fin_) return;
      o = ordre_;
      ordre_ = Ordre::rien;
      p = std::move(suivante_);
      suivante_.reset();
      enCours_ = flux_;
      occupe_ = enCours_ != nullptr;
      if (!occupe_) continue;  // no stream: the figure is dropped
    }
    switch (o) {
      case Ordre::joue:
        if (p) rend(*p);
        break;
      case Ordre::coupe:
        finitParFondu();
        break;
      case Ordre::vide:
        gardees_ = 0;
        enCours_->vide();
        break;
      default:
        break;
    }
  }
}

void RenduFigures::rend(const Partition& p) {
  fluid_synth_t* s = synth_();
  gardees_ = 0;
  if (s == nullptr) {  // not ready: the figure is silent, and replaces what is queued all the same
    enCours_->vide();
    return;
  }
  const auto trames = [this](std::chrono::milliseconds t) {
    return static_cast<std::int64_t>(t.count()) * r_.frequence / 1000;
  };
  fluide().fluid_synth_all_sounds_off(s, -1);  // what rang before is replaced
  const std::int64_t fin = trames(p.duree);
  const std::int64_t max =
      std::min<std::int64_t>(fin + trames(r_.queue), FluxPulse::maxOctets / FluxPulse::octetsParTrame);
  if (capacite_ < max) {  // left uninitialised: untouched pages take no memory
    figure_.reset();
    figure_ = std::make_unique_for_overwrite<std::int16_t[]>(static_cast<std::size_t>(2 * max));
    capacite_ = max;
  }
  std::size_t k = 0;
  std::int64_t fait = 0;
  // Each part as long as everything before it, up to `suivantes`: its
  // rendering is covered by what the server already holds as long as the
  // processor renders at least twice as fast as real time.
  for (bool premiere = true; fait < max; premiere = false) {
    const std::int64_t voulue = premiere ? r_.premiere : std::clamp<std::int64_t>(fait, r_.premiere, r_.suivantes);
    const std::int64_t part = std::min<std::int64_t>(voulue, max - fait);
    // Each message takes effect at its frame (FluidSynth's own blocks are 64
    // frames); FluidSynth rounds to 16 bits with its dither.
    for (std::int64_t t = fait; t < fait + part;) {
      while (k < p.messages.size() && trames(p.messages[k].quand) <= t) appliqueMessage(s, p.messages[k++].message);
      std::int64_t jusqua = fait + part;
      if (k < p.messages.size()) jusqua = std::min(jusqua, trames(p.messages[k].quand));
      std::int16_t* o = figure_.get() + 2 * t;
      fluide().fluid_synth_write_s16(s, static_cast<int>(jusqua - t), o, 0, 2, o, 1, 2);
      t = jusqua;
    }
    const std::int16_t* debut = figure_.get() + 2 * fait;
    fait += part;
    gardees_ = fait;
    const bool derniere = fait >= max || (fait >= fin && k == p.messages.size() && fluide().fluid_synth_get_active_voice_count(s) == 0);
    if (interrompu()) return;
    if (premiere) ecrite_ = horloge_();
    if (!enCours_->ecrit(debut, static_cast<int>(part), premiere, derniere)) return;
    if (derniere) break;
  }
  std::lock_guard<std::mutex> l(m_);
  ++rendues_;
}

void RenduFigures::finitParFondu() {
  const std::int64_t total = gardees_;
  // What the server reads now: the frames since the first part was written.
  const std::int64_t lue = (horloge_() - ecrite_).count() * r_.frequence / 1'000'000'000;
  if (total == 0 || lue >= total) return;  // nothing of it queued any more
  const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(r_.fondu.count()) * r_.frequence / 1000, total - lue);
  std::vector<std::int16_t> fondu(static_cast<std::size_t>(2 * n));
  const std::int16_t* source = figure_.get() + 2 * lue;
  for (std::int64_t i = 0; i < 2 * n; ++i) {
    const float g = 1.0f - static_cast<float>(i / 2 + 1) / static_cast<float>(n);
    fondu[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lrint(static_cast<float>(source[i]) * g));
  }
  gardees_ = 0;
  enCours_->ecrit(fondu.data(), static_cast<int>(n), true, true);
}
