#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Runs the event loop until `done` holds, false after `timeoutMs`. The loop sleeps while no event
// comes, as the program's own loop does, so that a server in this process (the stand-in) has the
// core that a loop asking again and again would take from it.
inline bool waitUntilDone(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // Wakes the loop now and then to look at the clock.
  QTimer wake;
  wake.start(20);
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop for `ms`, sleeping while no event comes.
inline void runEventsFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  waitUntilDone([&timer, ms] { return timer.elapsed() >= ms; }, ms + 1000);
}
