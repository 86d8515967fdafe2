#include "Verrou.h"

#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "TexteNombre.h"

// flock has no time limit of its own. A timer of the waiting thread sends it
// a signal at the deadline; its handler does nothing and is installed without
// SA_RESTART, so the blocked flock returns EINTR. The timer then goes on every
// few milliseconds: a signal that came just before flock started waiting is
// followed by another. The handler, the thread's signal mask and the timer
// are all put back as they were when the wait ends.

namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;  // CLOCK_MONOTONIC, the timer's clock

constexpr auto relance = 10ms;

// A real-time signal nobody else in the program uses.
int signalReveil() { return SIGRTMIN + 6; }

void rienFaire(int) {}

std::string cause(const char* appel, int erreur) { return std::string(appel) + " : " + std::strerror(erreur); }

// The do-nothing handler, in place while at least one thread of the process waits.
class Gestionnaire {
 public:
  Gestionnaire() {
    const std::lock_guard garde(mutex_);
    if (utilisateurs_++ > 0) return;
    struct sigaction action {};
    action.sa_handler = rienFaire;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the interrupted flock returns
    ::sigaction(signalReveil(), &action, &ancienne_);
  }
  ~Gestionnaire() {
    const std::lock_guard garde(mutex_);
    if (--utilisateurs_ == 0) ::sigaction(signalReveil(), &ancienne_, nullptr);
  }
  Gestionnaire(const Gestionnaire&) = delete;
  Gestionnaire& operator=(const Gestionnaire&) = delete;

 private:
  static inline std::mutex mutex_;
  static inline int utilisateurs_ = 0;
  static inline struct sigaction ancienne_ {};
};

// The signal let through to this thread for the wait; afterwards any signal
// still pending from the timer is taken away before the old mask comes back.
class MasqueOuvert {
 public:
  MasqueOuvert() {
    sigemptyset(&seul_);
    sigaddset(&seul_, signalReveil());
    ::pthread_sigmask(SIG_UNBLOCK, &seul_, &ancien_);
  }
  ~MasqueOuvert() {
    ::pthread_sigmask(SIG_BLOCK, &seul_, nullptr);
    const timespec zero{0, 0};
    while (::sigtimedwait(&seul_, nullptr, &zero) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &ancien_, nullptr);
  }
  MasqueOuvert(const MasqueOuvert&) = delete;
  MasqueOuvert& operator=(const MasqueOuvert&) = delete;

 private:
  sigset_t seul_{}, ancien_{};
};

// A timer that signals this thread at `delai`, then every `relance`.
class Minuterie {
 public:
  explicit Minuterie(std::chrono::nanoseconds delai) {
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = signalReveil();
    ev._sigev_un._tid = ::gettid();  // sigev_notify_thread_id, which this C library does not name
    if (::timer_create(CLOCK_MONOTONIC, &ev, &id_) != 0) {
      erreur_ = cause("timer_create", errno);
      return;
    }
    cree_ = true;
    const auto ts = [](std::chrono::nanoseconds d) {
      d = std::max(d, std::chrono::nanoseconds(1));  // zero would disarm
      return timespec{static_cast<time_t>(d.count() / 1'000'000'000), static_cast<long>(d.count() % 1'000'000'000)};
    };
    const itimerspec quand{ts(relance), ts(delai)};
    if (::timer_settime(id_, 0, &quand, nullptr) != 0) erreur_ = cause("timer_settime", errno);
  }
  ~Minuterie() {
    if (cree_) ::timer_delete(id_);
  }
  Minuterie(const Minuterie&) = delete;
  Minuterie& operator=(const Minuterie&) = delete;
  const std::string& erreur() const { return erreur_; }

 private:
  timer_t id_{};
  bool cree_ = false;
  std::string erreur_;
};

}  // namespace

std::optional<std::string> verrouille(int fd, std::chrono::milliseconds delai) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::nullopt;  // the usual case: nobody holds it
  if (errno != EWOULDBLOCK && errno != EINTR) return cause("flock", errno);

  const auto limite = Horloge::now() + delai;
  // Destroyed in reverse order: the timer first, then the pending signal, then the handler.
  const Gestionnaire gestionnaire;
  const MasqueOuvert masque;
  const Minuterie minuterie(delai);
  if (!minuterie.erreur().empty()) return minuterie.erreur();
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return std::nullopt;
    if (errno != EINTR) return cause("flock", errno);
    if (Horloge::now() >= limite)
      return "verrou tenu par une autre copie du programme pendant plus de " + texteEntier(delai.count()) + " ms";
  }
}
