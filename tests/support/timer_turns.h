#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace testsupport {

// Runs the event loop until a timer that falls due after `interval` from now has fired: every
// timer of that interval or less started before (a coarse one may fire a twentieth of its
// interval late) has fired by then, as timers fire in the order they fall due. A test that
// checks what a timer of the program did not do waits for that timer's turn with this.
inline void runPastTimersOf(std::chrono::milliseconds interval) {
  QTimer later;
  later.setTimerType(Qt::PreciseTimer);
  later.setSingleShot(true);
  later.start(interval * 11 / 10 + std::chrono::milliseconds(1));
  while (later.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace testsupport
