/*
 * Turns an ending signal into an ordinary call from the event loop: the handler writes a byte to a
 * pipe, the notifier wakes on it, and lit runs the action. The write end sits in one file-level
 * variable, so only one ArretSurSignal can be served at a time.
 */
#include "ArretSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace {
volatile std::sig_atomic_t tubeEcriture = -1;

// Async-signal-safe: one write, errno kept.
extern "C" void surSignal(int) {
  const int erreur = errno;
  const char octet = 1;
  if (tubeEcriture >= 0) (void)!write(tubeEcriture, &octet, 1);
  errno = erreur;
}

void installe(int numero, void (*gestionnaire)(int)) {
  struct sigaction sa {};
  sa.sa_handler = gestionnaire;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(numero, &sa, nullptr);
}
}  // namespace

ArretSurSignal::ArretSurSignal(std::function<void()> action) : action_(std::move(action)) {
  if (pipe2(tube_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2");
  reveil_ = std::make_unique<QSocketNotifier>(tube_[0], QSocketNotifier::Read);
  connect(reveil_.get(), &QSocketNotifier::activated, this, [this] { lit(); });
  tubeEcriture = tube_[1];
  for (const int numero : signauxDArret) installe(numero, surSignal);
}

ArretSurSignal::~ArretSurSignal() {
  // Handlers go before the pipe, so none writes to a closed descriptor.
  for (const int numero : signauxDArret) installe(numero, SIG_DFL);
  tubeEcriture = -1;
  reveil_.reset();
  close(tube_[0]);
  close(tube_[1]);
}

void ArretSurSignal::lit() {
  char tampon[64];
  // Empties the pipe, so signals that piled up give one action.
  while (read(tube_[0], tampon, sizeof tampon) > 0) {
  }
  recu_ = true;
  if (action_) action_();
}
