/*
 * Pins down how the provider container creates, shares, recomputes and drops the holders of
 * provider values. Most tests count the runs of a computation and compare the count after
 * subscribing, invalidating or letting a turn of the event loop pass, since dropping an unwatched
 * holder is put off to a later turn. Further tests cover dependencies between providers,
 * controllers whose operations set the value, and the order in which overlapping computations may
 * answer. The last one covers the process-wide container, which has to be initialised before use.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>
#include <stdexcept>

#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/providers.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::nextTurn;
using testsupport::runSync;

namespace {

// Computations that count their runs and finish when the test lets them (or at once).
struct Counter {
  // Shared by pointer with the computations, which may still be running when the test looks at it.
  int runs = 0;
};

// The parameters are taken by value because a coroutine keeps its own copies of them across the
// wait, while references could dangle.
QCoro::Task<int> countedValue(std::shared_ptr<Counter> counter, int value, int delayMs) {
  // Counted before the first suspension, and a QCoro task starts running when it is called, so the
  // count rises as soon as the container starts the computation.
  ++counter->runs;
  if (delayMs > 0) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delayMs);
    // Awaiting the timer resumes on its timeout. With a delay of 0 this is skipped and the value
    // is there without a turn of the event loop.
    co_await timer;
  }
  co_return value;
}

}  // namespace

TEST(ProviderContainer, KeyedMemberIsOneHolderPerKey) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProviderFamily<int, QString> family(
      QStringLiteral("lengthProvider"),
      [counter](Ref&, const QString& key) { return countedValue(counter, static_cast<int>(key.size()), 5); });

  auto first = container.subscribe(family(QStringLiteral("abc")));
  auto second = container.subscribe(family(QStringLiteral("abc")));
  auto other = container.subscribe(family(QStringLiteral("de")));
  // Three subscriptions make two runs: "abc" is computed once for both of its watchers, and "de"
  // once.
  EXPECT_EQ(counter->runs, 2);
  EXPECT_EQ(runSync(container.future(family(QStringLiteral("abc")))), 3);
  EXPECT_EQ(runSync(container.future(family(QStringLiteral("de")))), 2);
  EXPECT_EQ(counter->runs, 2);
  // The name of a member carries its key in brackets after the family's name.
  EXPECT_EQ(family(QStringLiteral("abc")).name(), QStringLiteral("lengthProvider(abc)"));
}

TEST(ProviderContainer, TwoWatchersShareOneComputation) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProvider<int> provider(QStringLiteral("sharedProvider"),
                               [counter](Ref&) { return countedValue(counter, 7, 10); });
  int notifiedA = 0;
  int notifiedB = 0;
  QObject context;
  // Adding hasValue() counts notifications that carry data, so one that only reported loading
  // would add nothing.
  auto a = container.listen(provider, &context, [&](const AsyncValue<int>& v) { notifiedA += v.hasValue(); });
  auto b = container.listen(provider, &context, [&](const AsyncValue<int>& v) { notifiedB += v.hasValue(); });
  EXPECT_EQ(runSync(container.future(provider)), 7);
  EXPECT_EQ(counter->runs, 1);
  EXPECT_EQ(notifiedA, 1);
  EXPECT_EQ(notifiedB, 1);
}

TEST(ProviderContainer, AutoDisposedHolderRecomputesAfterLastWatcherLeft) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProvider<int> provider(QStringLiteral("disposedProvider"),
                               [counter](Ref&) { return countedValue(counter, 1, 0); });
  {
    // The inner scope ends the only subscription, which leaves the holder without a watcher.
    auto sub = container.subscribe(provider);
    EXPECT_EQ(runSync(container.future(provider)), 1);
  }
  // Still alive during the same turn: watching again now reuses the value.
  EXPECT_TRUE(container.isAlive(provider));
  // The unwatched holder is dropped during this turn, which is why the next subscription has to
  // compute again and brings the runs to 2.
  nextTurn();
  EXPECT_FALSE(container.isAlive(provider));
  auto again = container.subscribe(provider);
  EXPECT_EQ(runSync(container.future(provider)), 1);
  EXPECT_EQ(counter->runs, 2);
}

TEST(ProviderContainer, ResubscribingWithinTheSameTurnKeepsTheValue) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProvider<int> provider(QStringLiteral("p"), [counter](Ref&) { return countedValue(counter, 1, 0); });
  // Held by pointer so that it can be dropped before the second subscription is taken. That leaves
  // a moment with no watcher at all, inside one turn.
  auto first = std::make_unique<ProviderSubscription>(container.subscribe(provider));
  first.reset();
  auto second = container.subscribe(provider);
  // The drop that was put off comes due here and has to notice that there is a watcher again.
  nextTurn();
  EXPECT_TRUE(container.isAlive(provider));
  EXPECT_EQ(counter->runs, 1);
}

TEST(ProviderContainer, KeptAliveHolderDoesNotRecompute) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  // With KeepAlive the holder outlasts its last watcher, so the turn below does not drop it and
  // the runs stay at 1.
  FutureProvider<int> provider(
      QStringLiteral("keptProvider"), [counter](Ref&) { return countedValue(counter, 5, 0); }, Lifetime::KeepAlive);
  {
    auto sub = container.subscribe(provider);
    EXPECT_EQ(runSync(container.future(provider)), 5);
  }
  nextTurn();
  EXPECT_TRUE(container.isAlive(provider));
  auto again = container.subscribe(provider);
  EXPECT_EQ(runSync(container.future(provider)), 5);
  EXPECT_EQ(counter->runs, 1);
}

TEST(ProviderContainer, InvalidateWhileWatchedRecomputesAtOnce) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProvider<int> provider(QStringLiteral("p"), [counter](Ref&) { return countedValue(counter, 3, 5); });
  QObject context;
  QList<bool> loadingSeen;
  auto sub = container.listen(provider, &context, [&](const AsyncValue<int>& v) { loadingSeen << v.isLoading(); });
  runSync(container.future(provider));
  container.invalidate(provider);
  EXPECT_EQ(counter->runs, 2);  // started synchronously
  EXPECT_TRUE(container.read(provider).isLoading());
  EXPECT_TRUE(container.read(provider).hasValue());  // previous data kept while loading
  EXPECT_EQ(runSync(container.future(provider)), 3);
  // False is the first answer, true the invalidation and false the second answer. The loading of
  // the first computation is not reported, because listening starts with it already under way.
  EXPECT_EQ(loadingSeen, (QList<bool>{false, true, false}));
}

TEST(ProviderContainer, InvalidateWhileUnwatchedRecomputesOnNextUse) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProvider<int> provider(
      QStringLiteral("p"), [counter](Ref&) { return countedValue(counter, 4, 0); }, Lifetime::KeepAlive);
  // Asking for the future computes the value without any watcher; KeepAlive then holds on to it
  // over the turn.
  EXPECT_EQ(runSync(container.future(provider)), 4);
  nextTurn();
  container.invalidate(provider);
  // With nobody watching, the invalidation only marks the value as outdated. The second run starts
  // when the future is asked for again.
  EXPECT_EQ(counter->runs, 1);
  EXPECT_EQ(runSync(container.future(provider)), 4);
  EXPECT_EQ(counter->runs, 2);
}

TEST(ProviderContainer, InvalidatingAKeyedHolderInvalidatesEveryMember) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProviderFamily<int, int> family(QStringLiteral("f"),
                                        [counter](Ref&, const int& key) { return countedValue(counter, key, 0); });
  auto a = container.subscribe(family(1));
  auto b = container.subscribe(family(2));
  EXPECT_EQ(counter->runs, 2);
  container.invalidate(family);
  // Both members are watched, so each recomputes at once: 2 runs become 4.
  EXPECT_EQ(counter->runs, 4);
}

TEST(ProviderContainer, RefreshOfAnUnwatchedKeyedMemberStillComputes) {
  ProviderContainer container;
  auto counter = std::make_shared<Counter>();
  FutureProviderFamily<int, QString> family(
      QStringLiteral("treeProvider"), [counter](Ref&, const QString&) { return countedValue(counter, 9, 5); });
  EXPECT_FALSE(container.isAlive(family(QStringLiteral("a1"))));
  // The refresh starts a computation although nobody watches, and the returned task delivers its
  // result. Once that is done the member is dropped like any unwatched holder.
  auto refreshed = container.refresh(family(QStringLiteral("a1")));
  EXPECT_EQ(counter->runs, 1);
  EXPECT_EQ(runSync(std::move(refreshed)), 9);
  nextTurn();
  EXPECT_FALSE(container.isAlive(family(QStringLiteral("a1"))));
}

TEST(ProviderContainer, ErrorsReachTheAwaiterAndTheValue) {
  ProviderContainer container;
  FutureProvider<int> provider(QStringLiteral("failing"), [](Ref&) -> QCoro::Task<int> {
    // Suspending first makes the failure arrive later, from the event loop, and not while the
    // container is still starting the computation.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw StateError(QStringLiteral("no user"));
  });
  // Keeps the holder alive, so the read below sees the failure that was stored and does not start
  // a new computation.
  auto sub = container.subscribe(provider);
  EXPECT_THROW(runSync(container.future(provider)), StateError);
  const auto value = container.read(provider);
  EXPECT_TRUE(value.hasError());
  // The text shown puts "Bad state: " in front of the message the error was made with.
  EXPECT_EQ(value.errorText(), QStringLiteral("Bad state: no user"));
}

TEST(ProviderContainer, WatchedDependencyChangeRecomputesTheDependent) {
  ProviderContainer container;
  SettableProvider<int> base(QStringLiteral("base"), [](Ref&) { return 2; });
  int computed = 0;
  Provider<int> doubled(QStringLiteral("doubled"), [&](Ref& ref) {
    ++computed;
    // Watching inside the computation is what records the dependency, so a change of the base runs
    // this again.
    return ref.watch(base) * 2;
  });
  QObject context;
  int last = 0;
  // The final true delivers the current value at once, which is why 2 * 2 = 4 is there before any
  // change.
  auto sub = container.listen(doubled, &context, [&](int v) { last = v; }, true);
  EXPECT_EQ(last, 4);
  container.set(base, 5);
  EXPECT_EQ(last, 10);
  // One run for the first value and one for the change to 5, which gives 10.
  EXPECT_EQ(computed, 2);
}

TEST(ProviderContainer, ASettableValueSetToWhatItHoldsTellsNobody) {
  ProviderContainer container;
  SettableProvider<bool> flag(QStringLiteral("flag"), [](Ref&) { return false; });
  int computed = 0;
  Provider<int> shown(QStringLiteral("shown"), [&](Ref& ref) {
    ++computed;
    return ref.watch(flag) ? 1 : 0;
  });
  QObject context;
  int told = 0;
  // The final false leaves out the call for the current value, so the count starts at 0 and holds
  // changes only.
  auto direct = container.listen(flag, &context, [&](bool) { ++told; }, false);
  auto derived = container.subscribe(shown);
  EXPECT_EQ(container.read(shown), 0);
  container.set(flag, false);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(computed, 1);
  container.set(flag, true);
  container.set(flag, true);
  // Of the three sets, just the step from false to true is a change, so the listener is told once
  // and the dependent value computes a second time.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(container.read(shown), 1);
}

// Values without a comparison cannot be told apart, so every one is news.
TEST(ProviderContainer, ASettableValueThatCannotBeComparedIsAlwaysNew) {
  ProviderContainer container;
  SettableProvider<std::function<int()>> source(QStringLiteral("source"),
                                                [](Ref&) { return std::function<int()>([] { return 1; }); });
  QObject context;
  int told = 0;
  auto sub = container.listen(source, &context, [&](const std::function<int()>&) { ++told; }, false);
  const std::function<int()> same = container.read(source);
  container.set(source, same);
  EXPECT_EQ(told, 1);
}

TEST(ProviderContainer, AsyncDependencyIsAwaitedOnceAndChangesPropagate) {
  ProviderContainer container;
  auto clientRuns = std::make_shared<Counter>();
  FutureProvider<int> client(QStringLiteral("client"), [clientRuns](Ref&) { return countedValue(clientRuns, 10, 5); });
  int dependentRuns = 0;
  FutureProvider<int> dependent(QStringLiteral("dependent"), [&, client](Ref& ref) -> QCoro::Task<int> {
    ++dependentRuns;
    // Registers the client as a dependency and waits for its value, so an invalidated client also
    // runs this computation again.
    const int c = co_await ref.watchFuture(client);
    co_return c + 1;
  });
  auto sub = container.subscribe(dependent);
  EXPECT_EQ(runSync(container.future(dependent)), 11);
  EXPECT_EQ(dependentRuns, 1);  // the client's settling is not a second change
  container.invalidate(client);
  EXPECT_EQ(runSync(container.future(dependent)), 11);
  // The result is 11 both times, since the client yields 10 again, so the count is what shows that
  // the dependent was recomputed.
  EXPECT_EQ(dependentRuns, 2);
}

TEST(ProviderContainer, StaleResultOfAnOlderComputationIsDropped) {
  ProviderContainer container;
  int call = 0;
  FutureProvider<int> provider(QStringLiteral("p"), [&](Ref&) -> QCoro::Task<int> {
    // Each run remembers its own number, which it also returns. The first takes 40 ms and the
    // second 5 ms, so the older one answers last.
    const int mine = ++call;
    co_await QCoro::sleepFor(std::chrono::milliseconds(mine == 1 ? 40 : 5));
    co_return mine;
  });
  auto sub = container.subscribe(provider);
  container.invalidate(provider);
  EXPECT_EQ(runSync(container.future(provider)), 2);
  // Lets the 40 ms of the first run pass, so its late answer of 1 has come in before the value is
  // checked.
  testsupport::processEventsFor(std::chrono::milliseconds(60));
  EXPECT_EQ(container.read(provider).value(), 2);
}

namespace {

class CounterController : public AsyncController<int> {
 public:
  QCoro::Task<int> build(Ref&) override { co_return 1; }
  // Builds on the value held now, so there has to be data already; the test awaits the first
  // computation before calling it.
  void increment() { setState(AsyncValue<int>::data(value() + 1)); }
  // Reloads to `result` after `delay`, or fails then when `result` is negative.
  QCoro::Task<> reload(int result, int delayMs) {
    // The coroutine reads the captured result after its wait, so the callable has to stay alive
    // until the load ends. Capturing by value keeps it independent of this function's parameters.
    return reloadWith([result, delayMs]() -> QCoro::Task<int> {
      co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
      if (result < 0) throw std::runtime_error("reload failed");
      co_return result;
    });
  }
};

struct Draft {
  QString title;
};

// Holds a plain value that is there from construction, so it has neither a build step nor a
// loading state to wait for.
class DraftController : public StateController<Draft> {
 public:
  DraftController() : StateController(Draft{QStringLiteral("untitled")}) {}
  void rename(QString title) { setState(Draft{std::move(title)}); }
};

}  // namespace

TEST(ProviderContainer, ControllerOperationsNotifyWatchers) {
  ProviderContainer container;
  ControllerProvider<CounterController> provider(QStringLiteral("counterProvider"),
                                                 [] { return std::make_unique<CounterController>(); });
  QObject context;
  int last = 0;
  auto sub = container.listen(provider, &context, [&](const AsyncValue<int>& v) {
    // The guard skips values without data, for which there is nothing to read.
    if (v.hasValue()) last = v.value();
  });
  EXPECT_EQ(runSync(container.future(provider)), 1);
  container.notifier(provider).increment();
  EXPECT_EQ(last, 2);
  EXPECT_EQ(container.read(provider).value(), 2);
}

TEST(ProviderContainer, OnlyTheLatestReloadSetsTheControllersValue) {
  ProviderContainer container;
  ControllerProvider<CounterController> provider(QStringLiteral("counterProvider"),
                                                 [] { return std::make_unique<CounterController>(); });
  // The subscription keeps the holder, and with it the controller referred to below, alive over
  // the turns that the reloads take.
  auto sub = container.subscribe(provider);
  EXPECT_EQ(runSync(container.future(provider)), 1);
  CounterController& counter = container.notifier(provider);
  struct Case {
    int olderResult, newerResult;
  };
  // An older reload that answers last, with data or with a failure, changes nothing.
  for (const Case c : {Case{5, 7}, Case{-1, 8}}) {
    // Started first and answering after 40 ms, while the newer one needs 1 ms. In the first case 7
    // is shown, and the late 5 must not replace it.
    QCoro::Task<> older = counter.reload(c.olderResult, 40);
    EXPECT_TRUE(container.read(provider).isLoading());
    runSync(counter.reload(c.newerResult, 1));
    EXPECT_EQ(container.read(provider).value(), c.newerResult);
    // Waits for the older reload to end, so that the checks after it cover its late answer or
    // failure.
    runSync(std::move(older));
    EXPECT_FALSE(container.read(provider).hasError());
    EXPECT_EQ(container.read(provider).value(), c.newerResult);
  }
  // A failure of the latest reload is the value's error; a later reload replaces it.
  runSync(counter.reload(-1, 1));
  // The awaited reload returned normally although its load threw: the failure ends up in the value
  // and not with the caller.
  EXPECT_TRUE(container.read(provider).hasError());
  runSync(counter.reload(3, 1));
  EXPECT_EQ(container.read(provider).value(), 3);
}

TEST(ProviderContainer, KeyedControllersGetTheirKey) {
  ProviderContainer container;
  StateControllerProviderFamily<DraftController, QString> family(
      QStringLiteral("draftProvider"), [](Ref&, const QString&) { return std::make_unique<DraftController>(); });
  auto sub = container.subscribe(family(QStringLiteral("x")));
  container.notifier(family(QStringLiteral("x"))).rename(QStringLiteral("Roof"));
  EXPECT_EQ(container.read(family(QStringLiteral("x"))).title, QStringLiteral("Roof"));
  // Each key has its own controller, so renaming "x" leaves "y" with the title it starts with.
  // This read is also what creates "y".
  EXPECT_EQ(container.read(family(QStringLiteral("y"))).title, QStringLiteral("untitled"));
}

TEST(ProviderContainer, DisposeCallbacksRunWhenTheHolderIsDropped) {
  ProviderContainer container;
  int disposed = 0;
  Provider<int> provider(QStringLiteral("p"), [&](Ref& ref) {
    // Registered while the value is computed, to run when the holder that keeps this value is
    // dropped.
    ref.onDispose([&] { ++disposed; });
    return 1;
  });
  EXPECT_EQ(container.read(provider), 1);
  EXPECT_EQ(disposed, 0);
  // A plain read adds no watcher, so the holder lasts only until this turn and its callback runs
  // then.
  nextTurn();
  EXPECT_EQ(disposed, 1);
  EXPECT_FALSE(container.isAlive(provider));
}

TEST(ProviderContainer, ContainerDestroyedDuringAComputationDoesNotCrash) {
  auto container = std::make_unique<ProviderContainer>();
  FutureProvider<int> provider(QStringLiteral("slow"), [](Ref&) -> QCoro::Task<int> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return 1;
  });
  auto sub = container->subscribe(provider);
  // The subscription variable outlives the container, so it gives up its hold before the container
  // is destroyed.
  sub.release();
  container.reset();
  // The computation sleeps for 20 ms, so within these 40 ms its wait ends with the container
  // already gone. Getting past this point is the whole check.
  testsupport::processEventsFor(std::chrono::milliseconds(40));
  SUCCEED();
}

TEST(GlobalProviderContainer, FailsBeforeInitialisationAndKeepsTheSameContainer) {
  // The container is shared by the whole process, so one left by an earlier test would keep the
  // call below from failing.
  testing_hooks::resetGlobalProviderContainer();
  try {
    globalProviderContainer();
    FAIL() << "expected a state error";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Global provider container not initialized. Call initializeGlobalProviderContainer() first."));
  }
  ProviderContainer& first = initializeGlobalProviderContainer();
  // A second initialisation hands back the existing container, so references taken earlier stay
  // valid.
  EXPECT_EQ(&first, &initializeGlobalProviderContainer());
  EXPECT_EQ(&first, &globalProviderContainer());
  // Leaves no container behind for tests that run later in the same process.
  testing_hooks::resetGlobalProviderContainer();
}
