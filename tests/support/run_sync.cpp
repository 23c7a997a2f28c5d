/*
 * Runs the event loop in short passes from plain test code, sleeping 1 ms between the timed ones
 * so that waiting does not keep a core busy.
 */
#include "tests/support/run_sync.h"

#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

void processEventsFor(std::chrono::milliseconds duration) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < duration.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer elapsed;
  elapsed.start();
  // The condition is tested before the clock, so even a zero timeout checks it once.
  while (!condition()) {
    if (elapsed.elapsed() >= timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

void nextTurn() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace testsupport
