/*
 * Keeps one PulseAudio playback stream running on the library's own loop thread: silence between
 * figures, and figures written ahead over it. ouvre starts the loop and waits; the context
 * callback creates the stream once connected, and the stream's ready state ends the wait. After
 * that, data requests, timing reports and a re-armed timer arrive on the loop's thread, while
 * ecrit, vide, veille and reveil take the loop's lock to act on the same stream. The count of
 * frames written and the last timing report link both sides, and entendue reads its position from
 * that report. Before ouvre has made a loop, ecrit returns false and the other commands do
 * nothing.
 */
#include "FluxPulse.h"

#include <algorithm>
#include <utility>

#include "FonctionsPulse.h"

FluxPulse::FluxPulse(Horloge horloge, Reglages r) : horloge_(std::move(horloge)), r_(r) {}

// Also cleans up after an ouvre that failed halfway, hence the null tests. Callbacks are removed
// before each disconnect, so that the state changes it causes do not reach perte. The lock must be
// released before the stop, which joins a thread that needs it to finish.
FluxPulse::~FluxPulse() {
  if (boucle_ == nullptr) return;
  pulse().pa_threaded_mainloop_lock(boucle_);
  if (minuterie_ != nullptr) {
    pulse().pa_threaded_mainloop_get_api(boucle_)->time_free(minuterie_);
    minuterie_ = nullptr;
  }
  if (flux_ != nullptr) {
    pulse().pa_stream_set_state_callback(flux_, nullptr, nullptr);
    pulse().pa_stream_set_write_callback(flux_, nullptr, nullptr);
    pulse().pa_stream_set_underflow_callback(flux_, nullptr, nullptr);
    pulse().pa_stream_set_latency_update_callback(flux_, nullptr, nullptr);
    pulse().pa_stream_disconnect(flux_);
    pulse().pa_stream_unref(flux_);
    flux_ = nullptr;
  }
  if (contexte_ != nullptr) {
    pulse().pa_context_set_state_callback(contexte_, nullptr, nullptr);
    pulse().pa_context_disconnect(contexte_);
    pulse().pa_context_unref(contexte_);
    contexte_ = nullptr;
  }
  pulse().pa_threaded_mainloop_unlock(boucle_);
  pulse().pa_threaded_mainloop_stop(boucle_);  // its thread is joined: no callback after this
  pulse().pa_threaded_mainloop_free(boucle_);
}

// Callers set pret_ or perdu_ before this. Taking verrou_ before the notify means ouvre has either
// not yet tested its condition, and will see the flag, or is already waiting and gets woken;
// without it the wake-up could fall between the two.
void FluxPulse::signale() {
  std::lock_guard<std::mutex> l(verrou_);
  change_.notify_all();
}

void FluxPulse::perte(const std::string& raison) {
  {
    std::lock_guard<std::mutex> l(verrou_);
    // The first reason is kept: a later failure is often just a consequence of it. It is stored
    // before perdu_ is set, so ouvre finds the text once it sees the flag.
    if (raison_.empty()) raison_ = raison;
  }
  perdu_ = true;
  signale();
}

bool FluxPulse::ouvre(std::chrono::nanoseconds borne, std::string& raison) {
  // Gives derniereDemande a starting point; left at 0, the silence would be counted from the
  // clock's origin.
  demande_ = horloge_().count();
  // The library first (loaded here on the first call): without it, no stream.
  if (const ChargementPulse& bibliotheque = chargementPulse(); !bibliotheque) {
    raison = bibliotheque.pourquoi;
    return false;
  }
  boucle_ = pulse().pa_threaded_mainloop_new();
  if (boucle_ == nullptr) {
    raison = "boucle PulseAudio non créée";
    return false;
  }
  contexte_ = pulse().pa_context_new(pulse().pa_threaded_mainloop_get_api(boucle_), "tonalites");
  if (contexte_ == nullptr) {
    raison = "contexte PulseAudio non créé";
    return false;
  }
  // Callback and connection are set up before the loop's thread starts, so no lock is needed here
  // and no state change is missed.
  pulse().pa_context_set_state_callback(contexte_, &FluxPulse::rappelContexte, this);
  if (pulse().pa_context_connect(contexte_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    raison = pulse().pa_strerror(pulse().pa_context_errno(contexte_));
    return false;
  }
  if (pulse().pa_threaded_mainloop_start(boucle_) < 0) {
    raison = "boucle PulseAudio non démarrée";
    return false;
  }
  std::unique_lock<std::mutex> l(verrou_);
  // The callbacks may have run before this point; the condition is tested before sleeping, so an
  // answer already there returns at once.
  const bool fini = change_.wait_for(l, borne, [this] { return pret_.load() || perdu_.load(); });
  // A stream that became ready and was then lost within the wait counts as a failure.
  if (pret_ && !perdu_) return true;
  raison = fini ? raison_ : "pas de réponse du serveur de son";
  return false;
}

// Runs on the loop's thread with its lock held, which is what creeFlux needs.
void FluxPulse::rappelContexte(pa_context* c, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  switch (pulse().pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
      f->creeFlux();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      f->perte(pulse().pa_strerror(pulse().pa_context_errno(c)));
      break;
    default:
      break;
  }
}

void FluxPulse::creeFlux() {
  pa_sample_spec format{};
  format.format = PA_SAMPLE_S16NE;
  format.rate = static_cast<std::uint32_t>(r_.frequence);
  format.channels = 2;
  flux_ = pulse().pa_stream_new(contexte_, "tonalites", &format, nullptr);
  if (flux_ == nullptr) {
    perte(pulse().pa_strerror(pulse().pa_context_errno(contexte_)));
    return;
  }
  pulse().pa_stream_set_state_callback(flux_, &FluxPulse::rappelFlux, this);
  pulse().pa_stream_set_write_callback(flux_, &FluxPulse::rappelEcriture, this);
  pulse().pa_stream_set_underflow_callback(flux_, &FluxPulse::rappelSousAlim, this);
  pulse().pa_stream_set_latency_update_callback(flux_, &FluxPulse::rappelLatence, this);
  pa_buffer_attr tampon{};
  tampon.maxlength = maxOctets;
  // With the defaults, 30 ms at 44100 Hz is 1323 frames of 4 bytes, so 5292 bytes.
  tampon.tlength = static_cast<std::uint32_t>(pulse().pa_usec_to_bytes(static_cast<pa_usec_t>(r_.cible.count()), &format));
  // No prebuffering: after an underrun the server plays on and drops what
  // comes too late, so the rest of a figure keeps its time instead of
  // waiting for the buffer to fill again.
  tampon.prebuf = 0;
  // The value -1 leaves the choice to the server.
  tampon.minreq = static_cast<std::uint32_t>(-1);
  tampon.fragsize = static_cast<std::uint32_t>(-1);
  const auto options = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (pulse().pa_stream_connect_playback(flux_, nullptr, &tampon, options, nullptr, nullptr) < 0)
    perte(pulse().pa_strerror(pulse().pa_context_errno(contexte_)));
}

void FluxPulse::rappelFlux(pa_stream* s, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  switch (pulse().pa_stream_get_state(s)) {
    case PA_STREAM_READY:
      // Created once, and before pret_ is set, so the timer exists by the time ouvre returns true.
      if (f->minuterie_ == nullptr)
        f->minuterie_ = pulse().pa_context_rttime_new(f->contexte_, pulse().pa_rtclock_now() + std::chrono::microseconds(releve).count(),
                                              &FluxPulse::rappelMinuterie, f);
      f->pret_ = true;
      f->signale();
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      f->perte(pulse().pa_strerror(pulse().pa_context_errno(pulse().pa_stream_get_context(s))));
      break;
    default:
      break;
  }
}

void FluxPulse::progres() { demande_ = horloge_().count(); }

void FluxPulse::rappelEcriture(pa_stream* s, std::size_t n, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  // Noted before the test below: a request made in the middle of a figure is a sign of life too.
  f->progres();
  if (f->figureEnCours_) return;  // its next part follows it at once
  // Silence between figures, appended after what is queued.
  std::int64_t ecrites = 0;
  // The library may grant a smaller block than asked for, so the loop goes on until less than one
  // frame is left.
  while (n >= static_cast<std::size_t>(octetsParTrame)) {
    void* donnees = nullptr;
    std::size_t taille = n;
    if (pulse().pa_stream_begin_write(s, &donnees, &taille) < 0 || donnees == nullptr) break;
    // Whole frames only, or left and right would swap or split from there on; a block too small
    // for one frame is handed back.
    taille -= taille % octetsParTrame;
    if (taille == 0) {
      pulse().pa_stream_cancel_write(s);
      break;
    }
    std::fill_n(static_cast<Echantillon*>(donnees), taille / sizeof(Echantillon), Echantillon{0});
    if (pulse().pa_stream_write(s, donnees, taille, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    ecrites += static_cast<std::int64_t>(taille) / octetsParTrame;
    n -= taille;
  }
  // Silence counts as written too: rappelLatence subtracts depuisFigure_ from the write index, and
  // frames left out would shift the figure's start.
  f->ecrites_ += ecrites;
  f->depuisFigure_ += ecrites;
}

void FluxPulse::rappelSousAlim(pa_stream* s, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  ++f->sousAlim_;
  f->rafraichit(s);
}

// A time event fires once, so each run arms the next. When the stream is corked the chain stops
// here and reveil starts it again.
void FluxPulse::rappelMinuterie(pa_mainloop_api*, pa_time_event* e, const struct timeval*, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  if (f->flux_ == nullptr || pulse().pa_stream_get_state(f->flux_) != PA_STREAM_READY || pulse().pa_stream_is_corked(f->flux_) == 1)
    return;  // corked: no wake-up until reveil
  f->rafraichit(f->flux_);
  pulse().pa_context_rttime_restart(f->contexte_, e, pulse().pa_rtclock_now() + std::chrono::microseconds(releve).count());
}

// Dropping the reference does not cancel the request. Its answer is read in rappelLatence, which
// is why rappelHorloge is empty.
void FluxPulse::rafraichit(pa_stream* s) {
  if (pa_operation* o = pulse().pa_stream_update_timing_info(s, &FluxPulse::rappelHorloge, this)) pulse().pa_operation_unref(o);
}

void FluxPulse::rappelHorloge(pa_stream*, int, void*) {}

// Every timing report, asked for or automatic (the library's own, at most
// 1.5 s apart). Libpulse adds our writes made since the report was asked for
// to its write index, and marks it unreliable when a seek came meanwhile.
void FluxPulse::rappelLatence(pa_stream* s, void* u) {
  auto* f = static_cast<FluxPulse*>(u);
  const pa_timing_info* ti = pulse().pa_stream_get_timing_info(s);
  if (ti == nullptr || ti->read_index_corrupt != 0) return;
  const std::int64_t lue = ti->read_index / octetsParTrame;
  if (lue != f->lueVue_) {
    // The first index seen is only a reference point; progress needs a change from it.
    if (f->lueVue_ >= 0) f->progres();
    f->lueVue_ = lue;
  }
  // Tested after the progress above, so a seek that spoils the write index does not make a working
  // server look stalled.
  if (ti->write_index_corrupt != 0) return;
  Ecoute e;
  // For example, a write index of 400000 bytes is frame 100000; with 44100 frames written since
  // the seek, the figure began at frame 55900.
  e.debutFigure = ti->write_index / octetsParTrame - f->depuisFigure_.load();
  // The frame heard when the report was made: read, less what the sink holds.
  e.entendue = static_cast<double>(lue) - static_cast<double>(ti->sink_usec) * f->r_.frequence / 1e6;
  // The report's age is taken off our own clock, so that entendue can compare it with the time it
  // is given.
  e.quand = (f->horloge_() - std::chrono::microseconds(pulse().pa_timeval_age(&ti->timestamp))).count();
  e.joue = ti->playing != 0;
  std::lock_guard<std::mutex> l(f->verrouEcoute_);
  f->ecoute_ = e;
}

// Extends the last report at the sampling rate while the stream plays. With a start at 55900 and
// frame 59118 heard at the report, 10 ms later adds 441 frames and gives 3659. The result is
// negative while the sink still plays what it held before the figure.
std::int64_t FluxPulse::entendue(std::chrono::nanoseconds maintenant) const {
  std::lock_guard<std::mutex> l(verrouEcoute_);
  if (ecoute_.debutFigure < 0) return -1;
  double t = ecoute_.entendue;
  if (ecoute_.joue) t += static_cast<double>(maintenant.count() - ecoute_.quand) * r_.frequence / 1e9;
  return static_cast<std::int64_t>(t) - ecoute_.debutFigure;
}

bool FluxPulse::ecrit(const Echantillon* entrelace, int trames, bool debut, bool fin) {
  if (boucle_ == nullptr || trames < 0) return false;
  const std::size_t taille = static_cast<std::size_t>(trames) * octetsParTrame;
  bool ok = false;
  pulse().pa_threaded_mainloop_lock(boucle_);
  // The limit counts all that was written since the first part, played or not: after 1000000
  // frames, a part of 48576 just fits in the 1048576 allowed.
  if (flux_ != nullptr && pulse().pa_stream_get_state(flux_) == PA_STREAM_READY &&
      (debut ? 0 : depuisFigure_.load() * octetsParTrame) + static_cast<std::int64_t>(taille) <= maxOctets) {
    // The server keeps what lies past its write index after a seek: dropped
    // first, so that nothing of the former figure can play after this one.
    if (debut)
      if (pa_operation* o = pulse().pa_stream_flush(flux_, nullptr, nullptr)) pulse().pa_operation_unref(o);
    // An empty part succeeds without a write, so a last part of 0 frames can close a figure.
    ok = taille == 0 || pulse().pa_stream_write(flux_, entrelace, taille, nullptr, 0,
                                        debut ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE) == 0;
    if (ok && debut) {
      depuisFigure_ = 0;
      // Taken inside the loop's lock, the same order as in rappelLatence; entendue takes this one
      // alone and so does not wait for the loop.
      std::lock_guard<std::mutex> l(verrouEcoute_);
      ecoute_ = Ecoute{};  // known again from the next report
    }
    if (ok) {
      ecrites_ += trames;
      depuisFigure_ += trames;
      // The seek made the write index unreliable; asking now brings the figure's position back
      // sooner than the timer would.
      if (debut) rafraichit(flux_);
    }
  }
  // A refused part also ends the figure, so the write callback goes back to supplying silence.
  figureEnCours_ = ok && !fin;
  pulse().pa_threaded_mainloop_unlock(boucle_);
  return ok;
}

void FluxPulse::vide() {
  if (boucle_ == nullptr) return;
  pulse().pa_threaded_mainloop_lock(boucle_);
  // Without this, a figure dropped before its last part would keep the write callback from ever
  // feeding silence again.
  figureEnCours_ = false;
  if (flux_ != nullptr && pulse().pa_stream_get_state(flux_) == PA_STREAM_READY)
    if (pa_operation* o = pulse().pa_stream_flush(flux_, nullptr, nullptr)) pulse().pa_operation_unref(o);
  pulse().pa_threaded_mainloop_unlock(boucle_);
}

void FluxPulse::veille() {
  if (boucle_ == nullptr) return;
  pulse().pa_threaded_mainloop_lock(boucle_);
  figureEnCours_ = false;
  if (flux_ != nullptr && pulse().pa_stream_get_state(flux_) == PA_STREAM_READY) {
    // Corked first: flushed first, the stream would still be playing with an empty queue.
    if (pa_operation* o = pulse().pa_stream_cork(flux_, 1, nullptr, nullptr)) pulse().pa_operation_unref(o);
    if (pa_operation* o = pulse().pa_stream_flush(flux_, nullptr, nullptr)) pulse().pa_operation_unref(o);
  }
  pulse().pa_threaded_mainloop_unlock(boucle_);
}

void FluxPulse::reveil() {
  if (boucle_ == nullptr) return;
  pulse().pa_threaded_mainloop_lock(boucle_);
  demande_ = horloge_().count();  // a stall is counted from the uncork
  if (flux_ != nullptr && pulse().pa_stream_get_state(flux_) == PA_STREAM_READY) {
    rafraichit(flux_);
    if (pa_operation* o = pulse().pa_stream_cork(flux_, 0, nullptr, nullptr)) pulse().pa_operation_unref(o);
    // The timer stopped re-arming itself while corked; without this restart, a server holding a
    // long figure would show its progress only in the library's rarer reports.
    if (minuterie_ != nullptr)
      pulse().pa_context_rttime_restart(contexte_, minuterie_, pulse().pa_rtclock_now() + std::chrono::microseconds(releve).count());
  }
  pulse().pa_threaded_mainloop_unlock(boucle_);
}
