#pragma once
// A playback stream of PulseAudio's asynchronous API, on its threaded main
// loop, that asks a Source for its samples. Unlike a blocking client, the
// stream tells what happens to it:
// - its state and its context's: a failed or terminated one is the only
//   sign of a lost output (perdu());
// - every request for data, with its time on the clock given: a server that
//   asks for nothing for a while is stalled, not gone (derniereDemande());
// - an underflow (the machine kept the server's request waiting), counted
//   and said nowhere else;
// - its latency, from which each request says which frame the listener
//   hears at that moment, so that notes go on the sample heard at their time.
//
// Threads: the Source is called on the main loop's thread, under the main
// loop's lock (rendering there is the API's way). Everything else is for
// one owner thread (the output's worker); waits are bounded; veille/reveil
// and the destructor take the main loop's lock only for as long as one
// request's rendering lasts. After the destructor no callback runs.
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

class FluxPulse {
 public:
  class Source {
   public:
    virtual ~Source() = default;
    // Fills `trames` stereo frames (interleaved floats). `premiere` is the
    // number of frames written before these; `entendue`, when known (else
    // -1), the frame the listener hears at `maintenant`.
    virtual void remplit(float* entrelace, int trames, std::int64_t premiere, std::int64_t entendue,
                         std::chrono::nanoseconds maintenant) = 0;
  };
  using Horloge = std::function<std::chrono::nanoseconds()>;  // thread-safe, monotonic

  struct Reglages {
    int frequence = 44100;
    // The stream's target latency (its buffer), with the sink's own.
    std::chrono::microseconds cible{std::chrono::milliseconds(50)};
  };

  FluxPulse(Source& source, Horloge horloge, Reglages r);
  ~FluxPulse();
  FluxPulse(const FluxPulse&) = delete;
  FluxPulse& operator=(const FluxPulse&) = delete;

  // Connects to the default server and opens the stream, waiting at most
  // `borne`: true when it plays. Else `raison` says why (no server, refused,
  // no answer in time).
  bool ouvre(std::chrono::nanoseconds borne, std::string& raison);

  bool perdu() const { return perdu_.load(); }
  // Clock time of the server's last request for data (of the opening when none yet).
  std::chrono::nanoseconds derniereDemande() const { return std::chrono::nanoseconds(demande_.load()); }
  int sousAlimentations() const { return sousAlim_.load(); }
  std::int64_t ecrites() const { return ecrites_.load(); }

  // Idle: corked and flushed, so that nothing renders and nothing stale
  // plays after; reveil uncorks. Neither waits for the server's answer.
  void veille();
  void reveil();

 private:
  static void rappelContexte(pa_context* c, void* u);
  static void rappelFlux(pa_stream* s, void* u);
  static void rappelEcriture(pa_stream* s, std::size_t n, void* u);
  static void rappelSousAlim(pa_stream* s, void* u);
  static void rappelHorloge(pa_stream* s, int succes, void* u);
  void rafraichit(pa_stream* s);  // asks for a fresh timing update
  void creeFlux();  // under the main loop's lock, once the context is ready
  void signale();
  void perte(const std::string& raison);

  Source& source_;
  Horloge horloge_;
  Reglages r_;
  pa_threaded_mainloop* boucle_ = nullptr;
  pa_context* contexte_ = nullptr;
  pa_stream* flux_ = nullptr;

  std::atomic<bool> pret_{false};
  std::atomic<bool> perdu_{false};
  std::atomic<std::int64_t> demande_{0};
  std::atomic<int> sousAlim_{0};
  std::atomic<std::int64_t> ecrites_{0};
  // The main loop's thread only. Interpolated timing runs on while the
  // server is kept waiting: after a gap between requests or an underflow,
  // the latency is not read until a fresh update has come.
  bool fraiche_ = true;
  std::chrono::nanoseconds precedente_{0};

  // For ouvre() only: woken by the callbacks, never held across a library call.
  std::mutex verrou_;
  std::condition_variable change_;
  std::string raison_;
};
