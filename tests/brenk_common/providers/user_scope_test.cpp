#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include "brenk_common/providers/providers.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::nextTurn;
using testsupport::runSync;

namespace {

QCoro::Task<> pause(int ms) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
}

// The signed-in user's name stands in for the session holder.
const SettableProvider<QString> sessionUser(
    QStringLiteral("sessionUser"),
    [](Ref& ref) {
      ref.markUserSource();
      return QString();
    },
    Lifetime::KeepAlive);

struct Runs {
  int profile = 0;
  int unrelated = 0;
};
Runs runs;

// Kept for the run, reads the user directly.
const FutureProvider<QString> profileProvider(
    QStringLiteral("profileProvider"),
    [](Ref& ref) -> QCoro::Task<QString> {
      ++runs.profile;
      const QString user = ref.watch(sessionUser);
      co_await pause(5);
      co_return QStringLiteral("profile of ") + user;
    },
    Lifetime::KeepAlive);

// Kept for the run, reads the user only through another holder.
const FutureProvider<QString> summaryProvider(
    QStringLiteral("summaryProvider"),
    [](Ref& ref) -> QCoro::Task<QString> {
      const QString profile = co_await ref.readFuture(profileProvider);
      co_return QStringLiteral("summary: ") + profile;
    },
    Lifetime::KeepAlive);

// Nothing of the user.
const FutureProvider<int> unrelatedProvider(
    QStringLiteral("unrelatedProvider"),
    [](Ref&) -> QCoro::Task<int> {
      ++runs.unrelated;
      co_return 42;
    },
    Lifetime::KeepAlive);

// A controller that keeps what it loaded in a member, as caches do.
class NotesController : public AsyncController<QStringList> {
 public:
  QCoro::Task<QStringList> build(Ref& ref) override {
    owner_ = ref.watch(sessionUser);
    co_return QStringList{owner_ + QStringLiteral("'s note")};
  }
  // An operation that finishes after a while.
  QCoro::Task<> addLater(QString note) {
    QPointer<NotesController> self(this);
    co_await pause(20);
    if (!self) co_return;
    QStringList notes = state().hasValue() ? *state().valueOrNull() : QStringList{};
    notes << note;
    setState(AsyncValue<QStringList>::data(notes));
  }
  QString owner_;
};
const ControllerProvider<NotesController> notesProvider(
    QStringLiteral("notesProvider"), [] { return std::make_unique<NotesController>(); }, Lifetime::KeepAlive);

// A controller whose build goes on in itself after an await (as most builds do).
int slowBuildsFinishedInALiveController = 0;
class SlowController : public AsyncController<QString> {
 public:
  QCoro::Task<QString> build(Ref& ref) override {
    QPointer<SlowController> self(this);
    const QString user = ref.watch(sessionUser);
    co_await pause(30);
    if (self) ++slowBuildsFinishedInALiveController;
    co_return QString(user + suffix_);
  }

 private:
  QString suffix_ = QStringLiteral("'s figures");
};

const ControllerProvider<SlowController> slowProvider(
    QStringLiteral("slowProvider"), [] { return std::make_unique<SlowController>(); }, Lifetime::KeepAlive);

class UserScopeTest : public ::testing::Test {
 protected:
  void SetUp() override { runs = Runs{}; }
};

}  // namespace

TEST_F(UserScopeTest, HoldersOfTheUserAreMarkedThroughWhatTheyRead) {
  ProviderContainer container;
  container.set(sessionUser, QStringLiteral("ann"));
  EXPECT_EQ(runSync(container.future(summaryProvider)), QStringLiteral("summary: profile of ann"));
  EXPECT_EQ(runSync(container.future(unrelatedProvider)), 42);
  EXPECT_TRUE(container.isUserScoped(profileProvider));
  EXPECT_TRUE(container.isUserScoped(summaryProvider));  // through profileProvider
  EXPECT_FALSE(container.isUserScoped(unrelatedProvider));
  EXPECT_FALSE(container.isUserScoped(sessionUser));  // the source itself stays
}

TEST_F(UserScopeTest, ChangeOfUserShowsNoneOfThePreviousUsersData) {
  ProviderContainer container;
  container.set(sessionUser, QStringLiteral("ann"));
  QObject context;
  QStringList seen;
  auto watching = container.listen(profileProvider, &context, [&](const AsyncValue<QString>& v) {
    if (const QString* value = v.valueOrNull()) seen << *value;
  });
  EXPECT_EQ(runSync(container.future(profileProvider)), QStringLiteral("profile of ann"));
  EXPECT_EQ(runSync(container.future(summaryProvider)), QStringLiteral("summary: profile of ann"));
  auto notes = container.subscribe(notesProvider);
  runSync(container.future(notesProvider));
  QPointer<NotesController> oldNotes = &container.notifier(notesProvider);
  auto late = oldNotes->addLater(QStringLiteral("ann's late note"));
  runSync(container.future(unrelatedProvider));
  nextTurn();
  seen.clear();

  container.resetUserScopedHolders([&] { container.set(sessionUser, QStringLiteral("bob")); });

  // The watched holder starts over without the previous value.
  const auto now = container.read(profileProvider);
  EXPECT_TRUE(now.isLoading());
  EXPECT_FALSE(now.hasValue());
  // The unwatched kept-alive one is gone and made anew for the next user.
  EXPECT_FALSE(container.isAlive(summaryProvider));
  EXPECT_TRUE(container.isAlive(unrelatedProvider));

  EXPECT_EQ(runSync(container.future(profileProvider)), QStringLiteral("profile of bob"));
  EXPECT_EQ(runSync(container.future(summaryProvider)), QStringLiteral("summary: profile of bob"));
  for (const QString& value : seen) EXPECT_FALSE(value.contains(QStringLiteral("ann"))) << value.toStdString();

  // The old controller's late operation reaches nobody; the new one holds bob's notes only.
  runSync(std::move(late));
  nextTurn();
  EXPECT_EQ(runSync(container.future(notesProvider)), QStringList{QStringLiteral("bob's note")});
  EXPECT_NE(&container.notifier(notesProvider), oldNotes.data());
  EXPECT_EQ(runs.unrelated, 1);
}

TEST_F(UserScopeTest, ResultOfAComputationStartedForThePreviousUserIsDropped) {
  ProviderContainer container;
  container.set(sessionUser, QStringLiteral("ann"));
  auto watching = container.subscribe(profileProvider);  // ann's computation is running
  container.resetUserScopedHolders([&] { container.set(sessionUser, QStringLiteral("bob")); });
  EXPECT_EQ(runSync(container.future(profileProvider)), QStringLiteral("profile of bob"));
  testsupport::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(*container.read(profileProvider).valueOrNull(), QStringLiteral("profile of bob"));
}

TEST_F(UserScopeTest, AControllerReplacedWhileItsBuildAwaitsLivesUntilThatBuildEnds) {
  slowBuildsFinishedInALiveController = 0;
  ProviderContainer container;
  container.set(sessionUser, QStringLiteral("ann"));
  auto watching = container.subscribe(slowProvider);  // ann's build is waiting
  QPointer<SlowController> annsController = &container.notifier(slowProvider);
  container.resetUserScopedHolders([&] { container.set(sessionUser, QStringLiteral("bob")); });
  // Turns pass (a deferred deletion would run now) while ann's build still waits.
  testsupport::processEventsFor(std::chrono::milliseconds(5));
  EXPECT_TRUE(annsController);
  EXPECT_EQ(runSync(container.future(slowProvider)), QStringLiteral("bob's figures"));
  // Both builds end in a live controller, and ann's goes once its build has ended.
  EXPECT_TRUE(testsupport::waitUntil([&] { return slowBuildsFinishedInALiveController == 2 && !annsController; }));
  EXPECT_EQ(slowBuildsFinishedInALiveController, 2);
}
