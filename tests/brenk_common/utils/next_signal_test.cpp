/*
 * Checks that a coroutine waiting for a signal resumes once for an emission, and that a wait on a
 * null sender does not suspend at all. Both tests drive one coroutine with two waits in a row and
 * read its progress from a counter.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QPointer>
#include <memory>

#include <QCoroTask>

#include "brenk_common/utils/next_signal.h"

namespace {

struct NextSignalWaits {
  int resumed = 0;
};

QCoro::Task<> awaitTimeoutTwice(QTimer* timer, NextSignalWaits* waits) {
  co_await brenk::nextSignal(timer, &QTimer::timeout);
  ++waits->resumed;
  co_await brenk::nextSignal(timer, &QTimer::timeout);
  ++waits->resumed;
}

void runNextSignalLoopFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

}  // namespace

TEST(NextSignal, ResumesOncePerEmissionOfASignalWithAPrivateTag) {
  QTimer timer;
  NextSignalWaits waits;
  auto task = awaitTimeoutTwice(&timer, &waits);
  EXPECT_EQ(waits.resumed, 0);
  // A repeating 1 ms timer would fire again within the 40 ms and satisfy the second wait too,
  // giving 2.
  timer.setSingleShot(true);
  timer.start(1);
  runNextSignalLoopFor(40);
  EXPECT_EQ(waits.resumed, 1);
  // An emission while nobody waits is not kept for the next wait.
  timer.start(1);
  runNextSignalLoopFor(40);
  EXPECT_EQ(waits.resumed, 2);
}

TEST(NextSignal, AGoneSenderEndsTheWaitAtOnce) {
  auto timer = std::make_unique<QTimer>();
  QPointer<QTimer> gone = timer.get();
  timer.reset();
  NextSignalWaits waits;
  auto task = awaitTimeoutTwice(gone.data(), &waits);
  EXPECT_EQ(waits.resumed, 2);
}
