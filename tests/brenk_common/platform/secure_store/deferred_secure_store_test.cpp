#include "brenk_common/platform/secure_store/deferred_secure_store.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <memory>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/utils/spawn.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// An opening that waits until the test lets it end.
struct Gate {
  int openings = 0;
  bool release = false;
  OperationSignal released;
  bool persistent = true;
  bool fails = false;

  DeferredSecureStore::Opener opener() {
    return [this]() -> QCoro::Task<OpenedSecureStore> {
      ++openings;
      if (!release) co_await qCoro(&released, &OperationSignal::finished);
      if (fails) throw StateError(QStringLiteral("no answer"));
      auto memory = std::make_unique<InMemorySecureStore>();
      co_await memory->write(QStringLiteral("session"), QStringLiteral("s-1"));
      OpenedSecureStore opened;
      opened.store = std::move(memory);
      opened.persistent = persistent;
      co_return opened;
    };
  }
  void open() {
    release = true;
    emit released.finished();
  }
};

}  // namespace

TEST(DeferredSecureStore, NothingOpensUntilUsedAndEveryUseDuringTheOpeningWaitsForTheOneOpening) {
  Gate gate;
  DeferredSecureStore store(gate.opener());
  EXPECT_EQ(gate.openings, 0);
  EXPECT_FALSE(store.isOpen());
  EXPECT_FALSE(store.persistent());

  std::optional<QString> read;
  bool written = false;
  spawn([](DeferredSecureStore& s, std::optional<QString>& out) -> QCoro::Task<> {
    out = co_await s.read(QStringLiteral("session"));
  }(store, read));
  spawn([](DeferredSecureStore& s, bool& done) -> QCoro::Task<> {
    co_await s.write(QStringLiteral("token"), QStringLiteral("t-1"));
    done = true;
  }(store, written));
  testsupport::nextTurn();
  EXPECT_EQ(gate.openings, 1);
  EXPECT_FALSE(read.has_value()) << "waits for the opening";
  EXPECT_FALSE(written);

  gate.open();
  ASSERT_TRUE(testsupport::waitUntil([&] { return read.has_value() && written; }));
  EXPECT_EQ(*read, QStringLiteral("s-1"));
  EXPECT_TRUE(store.isOpen());
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(runSync(store.read(QStringLiteral("token"))), std::optional<QString>(QStringLiteral("t-1")));
  runSync(store.remove(QStringLiteral("token")));
  EXPECT_EQ(runSync(store.read(QStringLiteral("token"))), std::nullopt);
  runSync(store.open());
  EXPECT_EQ(gate.openings, 1) << "opened once";
}

TEST(DeferredSecureStore, AFailedOpeningFailsItsUsersAndTheNextUseTriesAgain) {
  Gate gate;
  gate.release = true;
  gate.fails = true;
  gate.persistent = false;
  DeferredSecureStore store(gate.opener());
  EXPECT_THROW(runSync(store.read(QStringLiteral("session"))), StateError);
  EXPECT_FALSE(store.isOpen());
  gate.fails = false;
  EXPECT_EQ(runSync(store.read(QStringLiteral("session"))), std::optional<QString>(QStringLiteral("s-1")));
  EXPECT_EQ(gate.openings, 2);
  EXPECT_FALSE(store.persistent()) << "the in-memory fallback keeps nothing between runs";
}

namespace {

// A store that says when it goes.
class TrackedStore final : public SecureStore {
 public:
  explicit TrackedStore(bool* gone) : gone_(gone) {}
  ~TrackedStore() override { *gone_ = true; }
  QCoro::Task<std::optional<QString>> read(QString) override { co_return QStringLiteral("kept"); }
  QCoro::Task<> write(QString, QString) override { co_return; }
  QCoro::Task<> remove(QString) override { co_return; }

 private:
  bool* gone_;
};

}  // namespace

TEST(DeferredSecureStore, AStoreThatGoesWhileItOpensLetsTheOpeningEndWithoutIt) {
  OperationSignal answer;
  bool answered = false;
  bool openedGone = false;
  auto store = std::make_unique<DeferredSecureStore>([&]() -> QCoro::Task<OpenedSecureStore> {
    if (!answered) co_await qCoro(&answer, &OperationSignal::finished);
    OpenedSecureStore opened;
    opened.store = std::make_unique<TrackedStore>(&openedGone);
    co_return opened;
  });
  std::optional<QString> read;
  spawn([](DeferredSecureStore& s, std::optional<QString>& out) -> QCoro::Task<> {
    out = co_await s.read(QStringLiteral("session"));
  }(*store, read));
  testsupport::nextTurn();
  // The window goes during the probe; the credential store answers afterwards.
  store.reset();
  answered = true;
  emit answer.finished();
  ASSERT_TRUE(testsupport::waitUntil([&] { return openedGone; })) << "the store opened for nobody is let go";
  EXPECT_EQ(read, std::optional<QString>(QStringLiteral("kept"))) << "a use begun before ends on the opened store";
}
