#pragma once
// SIGTERM (the session's end, a service manager), SIGHUP (the terminal or the
// session gone) and SIGINT (Ctrl+C), turned into an ordinary event: the
// signal handler only writes one byte into a pipe, and the message loop,
// woken by it, runs `action` like any other handler.
#include <QObject>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

inline constexpr std::array signauxDArret{SIGTERM, SIGHUP, SIGINT};

class ArretSurSignal : public QObject {
 public:
  // Installs the handlers of the three signals; only one instance at a time.
  explicit ArretSurSignal(std::function<void()> action);
  // Restores the default handlers and closes the pipe.
  ~ArretSurSignal() override;
  ArretSurSignal(const ArretSurSignal&) = delete;
  ArretSurSignal& operator=(const ArretSurSignal&) = delete;

  // Whether a signal has arrived (and its action run).
  bool recu() const { return recu_; }

 private:
  void lit();

  std::function<void()> action_;
  int tube_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> reveil_;
  bool recu_ = false;
};
