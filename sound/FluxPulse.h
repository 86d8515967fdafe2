#pragma once
// A playback stream of PulseAudio's asynchronous API, on its threaded main
// loop, into which whole figures are written ahead. Between figures the
// stream plays silence at a small target latency; a figure written with
// ecrit() goes first at the server's read index, over whatever is queued
// (PA_SEEK_RELATIVE_ON_READ, offset 0: never before the read index, so the
// server never rewinds), its next parts after it, so that the server holds
// the whole figure and nothing this process does afterwards moves a note.
//
// The stream tells what happens to it:
// - its state and its context's: a failed or terminated one is the only
//   sign of a lost output (perdu());
// - its progress: every request for data and every timing report whose read
//   index moved, with its time on the clock given. A stalled server shows
//   none (derniereDemande()), while one that holds a queued figure sends no
//   request for seconds but keeps reporting a moving read index;
// - an underflow, counted and said nowhere else;
// - which frame of the figure is heard now (entendue()), from the server's
//   timing reports and our own count of what was written since the seek
//   (after it libpulse marks its write index unreliable until a fresh report).
//
// Threads: the write callback runs on the main loop's thread and only
// writes silence, never while a figure is being written. ecrit() and vide()
// come from the thread that renders the figures, veille() and reveil() from
// the output's worker; each takes the main loop's lock for its write or
// command only, never while a figure renders. After the destructor no
// callback runs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_mainloop_api;
struct pa_time_event;

class FluxPulse {
 public:
  using Horloge = std::function<std::chrono::nanoseconds()>;  // thread-safe, monotonic

  struct Reglages {
    int frequence = 44100;
    // The stream's target latency between figures (what is queued ahead of
    // the sink); the sink's own follows from it.
    std::chrono::microseconds cible{std::chrono::milliseconds(30)};
  };
  // Samples are 16-bit stereo, a CD's resolution: what every sink plays at
  // least, and half what float samples take in libpulse's shared pool,
  // which holds a figure whole until the server has played it.
  using Echantillon = std::int16_t;
  static constexpr int octetsParTrame = 2 * sizeof(Echantillon);
  // What the server may hold: PulseAudio's cap (4 MiB), about 23.8 s at
  // 44.1 kHz. A figure longer than that is cut.
  static constexpr std::uint32_t maxOctets = 4u << 20;

  FluxPulse(Horloge horloge, Reglages r);
  ~FluxPulse();
  FluxPulse(const FluxPulse&) = delete;
  FluxPulse& operator=(const FluxPulse&) = delete;

  // Connects to the default server and opens the stream, waiting at most
  // `borne`: true when it plays. Else `raison` says why (no server, refused,
  // no answer in time).
  bool ouvre(std::chrono::nanoseconds borne, std::string& raison);

  bool perdu() const { return perdu_.load(); }
  // Clock time of the server's last sign of progress: a request for data or a
  // timing report whose read index moved (the opening when none yet).
  std::chrono::nanoseconds derniereDemande() const { return std::chrono::nanoseconds(demande_.load()); }
  int sousAlimentations() const { return sousAlim_.load(); }
  std::int64_t ecrites() const { return ecrites_.load(); }

  // Idle: corked and flushed, so that nothing stale plays after; reveil
  // uncorks. Neither waits for the server's answer.
  void veille();
  void reveil();

  // Part of a figure, stereo interleaved: the first part (debut) at the
  // server's read index, what was queued dropped, the next ones after it. Until
  // the last part (fin) the write callback writes nothing. False when the
  // stream does not take it (not ready, lost, or over maxOctets).
  bool ecrit(const Echantillon* entrelace, int trames, bool debut, bool fin);
  // Drops what is queued (a stalled figure must not play late).
  void vide();
  // The frame of the last figure heard at the clock's `maintenant`, from the
  // server's last timing report; -1 until a report after the seek has come.
  std::int64_t entendue(std::chrono::nanoseconds maintenant) const;
  // Frames written since the last figure's first part, silence included.
  std::int64_t depuisFigure() const { return depuisFigure_.load(); }

 private:
  static void rappelContexte(pa_context* c, void* u);
  static void rappelFlux(pa_stream* s, void* u);
  static void rappelEcriture(pa_stream* s, std::size_t n, void* u);
  static void rappelSousAlim(pa_stream* s, void* u);
  static void rappelHorloge(pa_stream* s, int succes, void* u);
  static void rappelLatence(pa_stream* s, void* u);
  static void rappelMinuterie(pa_mainloop_api* a, pa_time_event* e, const struct timeval* tv, void* u);
  // While the stream plays, a timing report is asked for every `releve`, so
  // that a server holding a figure shows its progress well within the
  // worker's stall bound (the library's own reports come 1.5 s apart).
  static constexpr std::chrono::milliseconds releve{250};
  void rafraichit(pa_stream* s);  // asks for a fresh timing update
  void progres();                  // the server showed it moves on
  void creeFlux();  // under the main loop's lock, once the context is ready
  void signale();
  void perte(const std::string& raison);

  Horloge horloge_;
  Reglages r_;
  pa_threaded_mainloop* boucle_ = nullptr;
  pa_context* contexte_ = nullptr;
  pa_stream* flux_ = nullptr;
  pa_time_event* minuterie_ = nullptr;  // the main loop's; re-armed while not corked

  std::atomic<bool> pret_{false};
  std::atomic<bool> perdu_{false};
  std::atomic<std::int64_t> demande_{0};
  std::atomic<int> sousAlim_{0};
  std::atomic<std::int64_t> ecrites_{0};
  // Under the main loop's lock: a figure is being written (the callback
  // waits), and where the server's read index was last seen.
  bool figureEnCours_ = false;
  std::int64_t lueVue_ = -1;
  std::atomic<std::int64_t> depuisFigure_{0};
  // From the last timing report after the seek (-1: none yet): the stream
  // index of the figure's first frame, and the frame heard when it was made.
  struct Ecoute {
    std::int64_t debutFigure = -1;
    double entendue = 0;  // in stream frames
    std::int64_t quand = 0;  // ns on the clock
    bool joue = false;
  };
  mutable std::mutex verrouEcoute_;
  Ecoute ecoute_;

  // For ouvre() only: woken by the callbacks, never held across a library call.
  std::mutex verrou_;
  std::condition_variable change_;
  std::string raison_;
};
