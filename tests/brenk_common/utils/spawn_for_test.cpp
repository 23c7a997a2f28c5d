/*
 * Checks how asynchronous work reports back to handlers tied to an owner object. Small coroutines
 * finish or throw after a 5 ms timer, the handlers record what they receive, and each test runs
 * the event loop before it looks at the record. The owner's lifetime decides whether a handler is
 * called.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "brenk_common/utils/spawn_for.h"

namespace {

QCoro::Task<int> answerLater(int value, bool fail) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(5);
  co_await timer;
  if (fail) throw std::runtime_error("refused");
  co_return value;
}

QCoro::Task<> finishLater() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(5);
  co_await timer;
}

// Runs the event loop well past the work's 5 ms timer.
void settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The value starts at -1, which the work never returns, so a failure that also called the value
// handler would show.
struct SpawnForOutcome {
  int value = -1;
  QString failure;
  int calls = 0;
};

// The handlers keep a reference to the outcome, so it has to live until the event loop has been
// run.
void start(QObject* owner, SpawnForOutcome& outcome, bool fail) {
  brenk::spawnFor(owner, answerLater(7, fail),
                  [&outcome](int value) { outcome.value = value; ++outcome.calls; },
                  [&outcome](std::exception_ptr error) {
                    try {
                      std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                      outcome.failure = QString::fromUtf8(e.what());
                    }
                    ++outcome.calls;
                  });
}

}  // namespace

TEST(SpawnForTest, TheLivingOwnerGetsTheValueOrTheFailureOnce) {
  for (const bool fail : {false, true}) {
    QObject owner;
    SpawnForOutcome outcome;
    start(&owner, outcome, fail);
    settle();
    EXPECT_EQ(outcome.calls, 1) << fail;
    EXPECT_EQ(outcome.value, fail ? -1 : 7);
    EXPECT_EQ(outcome.failure, fail ? QStringLiteral("refused") : QString());
  }
}

TEST(SpawnForTest, AnOwnerDestroyedBeforeTheEndHearsNothing) {
  for (const bool fail : {false, true}) {
    SpawnForOutcome outcome;
    auto owner = std::make_unique<QObject>();
    start(owner.get(), outcome, fail);
    // The owner goes before the event loop has run, so the work is still waiting on its timer and
    // ends without an owner.
    owner.reset();
    settle();
    EXPECT_EQ(outcome.calls, 0) << fail;
  }
}

TEST(SpawnForTest, VoidWorkCallsTheValueHandlerWithoutArguments) {
  QObject owner;
  int done = 0;
  brenk::spawnFor(&owner, finishLater(), [&done] { ++done; }, [](std::exception_ptr) { FAIL(); });
  settle();
  EXPECT_EQ(done, 1);
}
