/*
 * Runs the issue timer on a clock that the tests move by hand, and checks the state it shows and
 * the updates it sends to the service. A run starts with one update, counts with a display ticker,
 * saves its total with a second ticker and ends with a stop, a reset or a sign-out. The local
 * issue record and the stored one are made from the same fields, so both sides start from the same
 * time spent.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "vorta/providers/timer_provider.h"
#include "vorta/services/timer_service.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

class TimerProviderTest : public testsupport::VortaHolderTest {
 protected:
  void SetUp() override {
    VortaHolderTest::SetUp();
    putProject("p1");
    signIn(kAnn);
  }
  TimerNotifier& timer() { return container().notifier(timerProvider); }
  TimerState state() { return container().read(timerProvider); }
  // Stores the issue and returns a local record of it. The local record holds just the id and
  // `extra`; the defaults that putIssue adds, such as the BACKLOG status, are not in it.
  std::shared_ptr<LineItem> record(const std::string& id, Json extra = Json::object()) {
    putIssue("p1", id, extra);
    Json json{{"id", id}};
    for (auto it = extra.begin(); it != extra.end(); ++it) json[it.key()] = it.value();
    return std::make_shared<LineItem>(LineItem::fromJson(json));
  }
  std::vector<Json> updates(const std::string& id) { return bodies("PUT", "/go-api/pm/issues/" + id); }
  // One second of the run: the clock moves and both ticks run when due.
  void tick() {
    // The clock has to move first, since the tickers are then asked whether they are due.
    clock_->advanceSeconds(1);
    timer().displayTicker().runIfDue();
    timer().saveTicker().runIfDue();
  }
};

TEST_F(TimerProviderTest, ARunCountsOnFromTheIssuesTimeAndSavesEveryMinute) {
  // The fraction shows where rounding happens: the sums sent keep it, while the time shown is a
  // whole number.
  auto issue = record("a", {{"timeSpent", 3599.6}, {"status", "IN_PROGRESS"}});
  run(timer().start(issue));
  ASSERT_EQ(updates("a").size(), 1u);
  EXPECT_EQ(updates("a")[0]["set"]["isTimerRunning"], true);
  EXPECT_TRUE(updates("a")[0]["set"].contains("timeStart"));
  for (int second = 1; second <= 125; ++second) {
    tick();
    // Each minute's save reaches the service before the next one is due, as a minute apart it would.
    if (second % 60 == 0) {
      // The 1 is the update sent by the start. At second 60 two updates are expected, at second
      // 120 three.
      ASSERT_TRUE(waitUntil([&] { return updates("a").size() == 1u + second / 60; }));
    }
  }
  const qint64 shown = shownTimerSeconds(*issue, state().issueId, state().elapsedSeconds, state().baseSeconds);
  // 3599.6 + 125 is 3724.6, shown as 3725 seconds: one hour, two minutes and five seconds.
  EXPECT_EQ(shown, 3725);
  EXPECT_EQ(TimerService::formatDuration(shown), QStringLiteral("01:02:05"));
  ASSERT_EQ(updates("a").size(), 3u);
  // A save carries the whole total, not the minute added: 3599.6 + 60 here and 3599.6 + 120 in the
  // next.
  EXPECT_EQ(updates("a")[1], (Json{{"set", {{"timeSpent", 3659.6}}}}));
  EXPECT_EQ(updates("a")[2], (Json{{"set", {{"timeSpent", 3719.6}}}}));

  run(timer().start(issue));  // already running: nothing sent
  EXPECT_EQ(updates("a").size(), 3u);
  run(timer().stop(issue));
  // The stop sends the flag and the final total in one update, including the five seconds since
  // the last save.
  EXPECT_EQ(updates("a").back(), (Json{{"set", {{"isTimerRunning", false}, {"timeSpent", 3724.6}}}}));
  EXPECT_EQ(state(), kIdleTimer);
}

TEST_F(TimerProviderTest, StartingAnotherIssueStopsTheRunningOneFirst) {
  auto a = record("a", {{"status", "IN_PROGRESS"}});
  auto b = record("b", {{"status", "IN_PROGRESS"}});
  run(timer().start(a));
  for (int i = 0; i < 3; ++i) tick();
  // Marks how many requests were sent so far, so that the list below covers the switch alone.
  const std::size_t from = standin().requests().size();
  run(timer().start(b));
  const auto calls = moduleCalls(from);
  // The old run's stop has to come before the new start. Both issues are already IN_PROGRESS, so
  // no status update adds a third call.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "PUT /go-api/pm/issues/a");
  EXPECT_EQ(calls[1], "PUT /go-api/pm/issues/b");
  EXPECT_EQ(updates("a").back(), (Json{{"set", {{"isTimerRunning", false}, {"timeSpent", 3.0}}}}));
  EXPECT_EQ(state().issueId, std::optional<QString>("b"));
  // Stopping an issue that does not run sends nothing.
  run(timer().stop(a));
  // The two updates are the start and the stop made by the switch; the extra stop added none.
  EXPECT_EQ(updates("a").size(), 2u);
}

TEST_F(TimerProviderTest, OnlyUnstartedAndDraftIssuesMoveToInProgress) {
  const struct {
    const char* status;
    bool moves;
  } cases[] = {{"NOT_STARTED", true}, {"DRAFT", true}, {"BACKLOG", false}, {"TODAY_ACTIVE", false}, {"IN_PROGRESS", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // A fresh id for each case keeps the update counts apart.
    const std::string id = "i" + std::to_string(n++);
    auto issue = record(id, {{"status", c.status}});
    run(timer().start(issue));
    const auto sentBodies = updates(id);
    // Each start sends one update; an issue that moves gets a second one holding just the status.
    ASSERT_EQ(sentBodies.size(), c.moves ? 2u : 1u);
    if (c.moves) {
      EXPECT_EQ(sentBodies[1], (Json{{"set", {{"status", "IN_PROGRESS"}}}}));
    }
    EXPECT_EQ(issue->status, c.moves ? std::optional<ProcessingStatus>(ProcessingStatus::inProgress)
                                     : std::optional<ProcessingStatus>(processingStatusFromString(QString::fromLatin1(c.status))));
    // Ending the run here keeps the next case's start from having to stop this issue first.
    run(timer().stop(issue));
  }
}

TEST_F(TimerProviderTest, AFailedStopKeepsTheRunAndTheNextStopSendsTheSameTotal) {
  auto issue = record("a", {{"timeSpent", 10.0}, {"status", "IN_PROGRESS"}});
  run(timer().start(issue));
  // Ten seconds from the issue plus five ticks make the 15.0 that both stops send.
  for (int i = 0; i < 5; ++i) tick();
  standin().injectStatus("PUT", "/go-api/pm/issues/a", 400, R"({"error":"busy"})");
  EXPECT_FALSE(failure(timer().stop(issue)).isEmpty());
  EXPECT_EQ(state().issueId, std::optional<QString>("a"));
  tick();  // the ticks are cancelled: the count stays
  // The clock has moved six seconds by now, but the count stays at five, which is why the second
  // stop repeats the first one's total.
  EXPECT_EQ(state().elapsedSeconds, 5);
  run(timer().stop(issue));
  const auto sentBodies = updates("a");
  ASSERT_GE(sentBodies.size(), 3u);
  EXPECT_EQ(sentBodies[sentBodies.size() - 2], sentBodies.back());
  EXPECT_EQ(sentBodies.back()["set"]["timeSpent"], 15.0);
  EXPECT_EQ(state(), kIdleTimer);
}

TEST_F(TimerProviderTest, AResetClearsTheTimeAndRemovesTheStartOnlyWhenThereIsOne) {
  auto running = record("a", {{"status", "IN_PROGRESS"}});
  run(timer().start(running));
  run(timer().reset(running));
  EXPECT_EQ(state(), kIdleTimer);
  const Json reset = updates("a").back();
  EXPECT_EQ(reset["set"], (Json{{"isTimerRunning", false}, {"timeSpent", 0.0}}));
  // Starting gave the issue a start time, so the reset has to remove it from the service and, as
  // checked next, from the local record.
  EXPECT_TRUE(reset["remove"].contains("timeStart"));
  EXPECT_FALSE(running->timeStart.has_value());
  auto idle = record("b");
  run(timer().reset(idle));
  // This issue was never started. Comparing the whole body shows that no "remove" part is sent.
  EXPECT_EQ(updates("b").back(), (Json{{"set", {{"isTimerRunning", false}, {"timeSpent", 0.0}}}}));
}

TEST_F(TimerProviderTest, SigningOutEndsTheRunWithoutAnotherSave) {
  auto issue = record("a", {{"status", "IN_PROGRESS"}});
  run(timer().start(issue));
  const std::size_t puts = updates("a").size();
  // A QPointer turns null when its object is destroyed, so the end of the old notifier can be seen
  // without touching it.
  QPointer<TimerNotifier> ended(&timer());
  signOut();
  EXPECT_EQ(container().read(timerProvider), kIdleTimer);
  ASSERT_TRUE(waitUntil([&] { return ended.isNull(); })) << "the run ends with the session";
  clock_->advanceSeconds(120);
  // After the sign-out timer() gives a new, idle notifier. Two minutes have passed, more than a
  // save needs, yet nothing is due.
  EXPECT_FALSE(timer().saveTicker().runIfDue());
  EXPECT_EQ(updates("a").size(), puts);
}

TEST(TimerFormat, HoursMinutesAndSeconds) {
  // Hours are not folded into days or cut to two digits: 100 hours gives "100:00:00".
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3600, "01:00:00"}, {100 * 3600, "100:00:00"}, {3725, "01:02:05"}};
  for (const auto& c : cases) EXPECT_EQ(TimerService::formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

}  // namespace
