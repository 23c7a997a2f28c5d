/*
 * Turns the first SIGTERM or SIGINT into a byte on a socket pair, which wakes the event loop to
 * call QCoreApplication::quit(). The handler leaves Qt alone, since a signal can interrupt the
 * program at any point.
 */
#include "brenk_common/platform/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace brenk {

namespace {

int selfPipe[2] = {-1, -1};
volatile std::sig_atomic_t received = 0;

// Only async-signal-safe calls here.
void onSignal(int signal) {
  // A signal is blocked while its own handler runs, so the one raised here takes its default
  // action as the handler returns.
  if (received) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  received = signal;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(selfPipe[1], &byte, 1);
}

}  // namespace

void quitOnTerminationSignals() {
  // A repeated call finds the pair open and changes nothing; without an application object there
  // is no loop to quit.
  if (selfPipe[0] >= 0 || !QCoreApplication::instance()) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, selfPipe) != 0) return;
  auto* notifier = new QSocketNotifier(selfPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(selfPipe[0], &byte, 1);
    notifier->setEnabled(false);
    QCoreApplication::quit();
  });
  // Installed last, so the handler finds the socket pair open.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace brenk
