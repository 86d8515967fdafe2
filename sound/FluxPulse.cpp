#include "FluxPulse.h"

#include <pulse/pulseaudio.h>

#include <utility>

FluxPulse::FluxPulse(Source& source, Horloge horloge, Reglages r)
    : source_(source), horloge_(std::move(horloge)), r_(r) {}

FluxPulse::~FluxPulse() {
  if (boucle_ == nullptr) return;
  pa_threaded_mainloop_lock(boucle_);
  if (flux_ != nullptr) {
    pa_stream_set_state_callback(flux_, nullptr, nullptr);
    pa_stream_set_write_callback(flux_, nullptr, nullptr);
    pa_stream_set_underflow_callback(flux_, nullptr, nullptr);
    pa_stream_disconnect(flux_);
    pa_stream_unref(flux_);
    flux_ = nullptr;
  }
  if (contexte_ != nullptr) {
    pa_context_set_state_callback(contexte_, nullptr, nullptr);
    pa_context_disconnect(contexte_);
    pa_context_unref(contexte_);
    contexte_ = nullptr;
  }
  pa_threaded_mainloop_unlock(boucle_);
  pa_threaded_mainloop_stop(boucle_);  // its thread is joined: no callback after this
  pa_threaded_mainloop_free(boucle_);
}

void FluxPulse::signale() {
  std::lock_guard<std::mutex> l(verrou_);
  change_.notify_all();
}

void FluxPulse::perte(const std::string& raison) {
  {
    std::lock_guard<std::mutex> l(verrou_);
    if (raison_.empty()) raison_ = raison;
  }
  perdu_ = true;
  signale();
}

bool FluxPulse::ouvre(std::chrono::nanoseconds borne, std::string& raison) {
  demande_ = horloge_().count();
  boucle_ = pa_threaded_mainloop_new();
  if (boucle_ == nullptr) {
    raison = "boucle PulseAudio non créée";
    return false;
  }
  contexte_ = pa_context_new(pa_threaded_mainloop_get_api(boucle_), "tonalites");
  if (contexte_ == nullptr) {
    raison = "contexte PulseAudio non créé";
    return false;
  }
  pa_context_set_state_callback(contexte_, &FluxPulse::rappelContexte, this);
  if (pa_context_connect(contexte_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    raison = pa_strerror(pa_context_errno(contexte_));
    return false;
  }
  if (pa_threaded_mainloop_start(boucle_) < 0) {
    raison = "boucle PulseAudio non démarrée";
    return false;
  }
  std::unique_lock<std::mutex> l(verrou_);
  const bool fini = change_.wait_for(l, borne, [this] { return pret_.load() || perdu_.load(); });
  if (pret_ && !perdu_) return true;
  raison = fini ? raison_ : "pas de réponse du serveur de son";
  return false;
}

void FluxPulse::rappelContexte(pa_context* c, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
      f->creeFlux();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      f->perte(pa_strerror(pa_context_errno(c)));
      break;
    default:
      break;
  }
}

void FluxPulse::creeFlux() {
  pa_sample_spec format{};
  format.format = PA_SAMPLE_FLOAT32NE;
  format.rate = static_cast<std::uint32_t>(r_.frequence);
  format.channels = 2;
  flux_ = pa_stream_new(contexte_, "tonalites", &format, nullptr);
  if (flux_ == nullptr) {
    perte(pa_strerror(pa_context_errno(contexte_)));
    return;
  }
  pa_stream_set_state_callback(flux_, &FluxPulse::rappelFlux, this);
  pa_stream_set_write_callback(flux_, &FluxPulse::rappelEcriture, this);
  pa_stream_set_underflow_callback(flux_, &FluxPulse::rappelSousAlim, this);
  pa_buffer_attr tampon{};
  tampon.maxlength = static_cast<std::uint32_t>(-1);
  tampon.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(r_.cible.count()), &format));
  tampon.prebuf = static_cast<std::uint32_t>(-1);
  tampon.minreq = static_cast<std::uint32_t>(-1);
  tampon.fragsize = static_cast<std::uint32_t>(-1);
  const auto options = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(flux_, nullptr, &tampon, options, nullptr, nullptr) < 0)
    perte(pa_strerror(pa_context_errno(contexte_)));
}

void FluxPulse::rappelFlux(pa_stream* s, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
      f->pret_ = true;
      f->signale();
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      f->perte(pa_strerror(pa_context_errno(pa_stream_get_context(s))));
      break;
    default:
      break;
  }
}

void FluxPulse::rappelEcriture(pa_stream* s, std::size_t n, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  const auto maintenant = f->horloge_();
  f->demande_ = maintenant.count();
  // Requests come every few ms while the server keeps up.
  if (f->precedente_.count() != 0 && maintenant - f->precedente_ > std::chrono::milliseconds(100)) f->rafraichit(s);
  f->precedente_ = maintenant;
  std::int64_t ecrites = f->ecrites_.load();
  // Which of our frames the listener hears now, from the server's last
  // timing report: its read position less the sink's latency, moved on by
  // the report's age while playing (computed here, not interpolated by the
  // library, whose smoothing takes a second to follow a server kept waiting).
  std::int64_t entendue = -1;
  const pa_timing_info* ti = f->fraiche_ ? pa_stream_get_timing_info(s) : nullptr;
  if (ti != nullptr && ti->write_index_corrupt == 0 && ti->read_index_corrupt == 0) {
    constexpr std::int64_t octets = 2 * sizeof(float);
    const double parUs = f->r_.frequence / 1e6;
    double lue = static_cast<double>(ti->read_index / octets) - static_cast<double>(ti->sink_usec) * parUs;
    if (ti->playing != 0) lue += static_cast<double>(pa_timeval_age(&ti->timestamp)) * parUs;
    entendue = ecrites - (ti->write_index / octets - static_cast<std::int64_t>(lue));
  }
  constexpr std::size_t trame = 2 * sizeof(float);
  while (n >= trame) {
    void* donnees = nullptr;
    std::size_t taille = n;
    if (pa_stream_begin_write(s, &donnees, &taille) < 0 || donnees == nullptr) break;
    taille -= taille % trame;
    if (taille == 0) {
      pa_stream_cancel_write(s);
      break;
    }
    const int trames = static_cast<int>(taille / trame);
    f->source_.remplit(static_cast<float*>(donnees), trames, ecrites, entendue, maintenant);
    if (pa_stream_write(s, donnees, taille, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    ecrites += trames;
    n -= taille;
  }
  f->ecrites_ = ecrites;
}

void FluxPulse::rappelSousAlim(pa_stream* s, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  ++f->sousAlim_;
  f->rafraichit(s);
}

void FluxPulse::rafraichit(pa_stream* s) {
  fraiche_ = false;
  if (pa_operation* o = pa_stream_update_timing_info(s, &FluxPulse::rappelHorloge, this)) pa_operation_unref(o);
}

void FluxPulse::rappelHorloge(pa_stream*, int succes, void* u) {
  if (succes != 0) static_cast<FluxPulse*>(u)->fraiche_ = true;
}

void FluxPulse::veille() {
  if (boucle_ == nullptr) return;
  pa_threaded_mainloop_lock(boucle_);
  if (flux_ != nullptr && pa_stream_get_state(flux_) == PA_STREAM_READY) {
    if (pa_operation* o = pa_stream_cork(flux_, 1, nullptr, nullptr)) pa_operation_unref(o);
    if (pa_operation* o = pa_stream_flush(flux_, nullptr, nullptr)) pa_operation_unref(o);
  }
  pa_threaded_mainloop_unlock(boucle_);
}

void FluxPulse::reveil() {
  if (boucle_ == nullptr) return;
  pa_threaded_mainloop_lock(boucle_);
  demande_ = horloge_().count();  // a stall is counted from the uncork
  if (flux_ != nullptr && pa_stream_get_state(flux_) == PA_STREAM_READY) {
    rafraichit(flux_);
    if (pa_operation* o = pa_stream_cork(flux_, 0, nullptr, nullptr)) pa_operation_unref(o);
  }
  pa_threaded_mainloop_unlock(boucle_);
}
