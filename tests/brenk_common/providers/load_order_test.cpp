#include <gtest/gtest.h>

#include <QStringList>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "brenk_common/providers/providers.h"

using namespace brenk;

namespace {

// Loads that wait until the test answers them, each with the list the test gives it then.
class HeldLoads {
 public:
  QCoro::Task<QStringList> next() {
    auto load = std::make_shared<Load>();
    loads_.push_back(load);
    co_await Answer{load.get()};
    if (!load->list) throw std::runtime_error("the load failed");
    co_return QStringList(*load->list);
  }
  int started() const { return static_cast<int>(loads_.size()); }
  // Answers load `index` (counted from 0 in the order they started); no list fails it.
  void answer(int index, std::optional<QStringList> list) {
    Load& load = *loads_.at(static_cast<std::size_t>(index));
    ASSERT_FALSE(load.answered) << "load " << index << " was answered before";
    load.answered = true;
    load.list = std::move(list);
    if (load.waiter) std::exchange(load.waiter, {}).resume();
  }

 private:
  struct Load {
    std::coroutine_handle<> waiter;
    bool answered = false;
    std::optional<QStringList> list;
  };
  struct Answer {
    Load* load;
    bool await_ready() const { return load->answered; }
    void await_suspend(std::coroutine_handle<> waiter) { load->waiter = waiter; }
    void await_resume() const {}
  };
  std::vector<std::shared_ptr<Load>> loads_;
};

// A list whose computation and reloads are held loads, with two operations.
class HeldListController : public AsyncController<QStringList> {
 public:
  explicit HeldListController(HeldLoads* loads) : loads_(loads) {}
  QCoro::Task<QStringList> build(Ref&) override { return loads_->next(); }
  // Reloads showing the data meanwhile, or nothing.
  QCoro::Task<> reload(bool keepShowingData) {
    HeldLoads* loads = loads_;
    return reloadWith([loads] { return loads->next(); },
                      keepShowingData ? state().asLoading() : AsyncValue<QStringList>::loading());
  }
  // What an operation does once the service accepted a new entry.
  void add(const QString& entry) {
    QStringList list = state().valueOrNull() ? *state().valueOrNull() : QStringList();
    list << entry;
    setState(AsyncValue<QStringList>::data(list));
  }
  // What an operation does while its request is out.
  void markBusy() { setState(state().asLoading()); }

 private:
  HeldLoads* loads_;
};

// One holder over its own held loads, watched, its first load answered with {"a"} unless told.
struct HeldList {
  explicit HeldList(bool answerFirstLoad = true) {
    if (answerFirstLoad) loads.answer(0, QStringList{"a"});
  }
  HeldListController& controller() { return container.notifier(provider); }
  AsyncValue<QStringList> shown() { return container.read(provider); }
  QStringList list() {
    // The value read is kept while its data is looked at.
    const AsyncValue<QStringList> read = shown();
    const QStringList* value = read.valueOrNull();
    return value ? *value : QStringList{"(no data)"};
  }

  ProviderContainer container;
  HeldLoads loads;
  ControllerProvider<HeldListController> provider{QStringLiteral("heldListProvider"),
                                                   [this] { return std::make_unique<HeldListController>(&loads); }};
  ProviderSubscription watching = container.subscribe(provider);
  std::optional<QCoro::Task<>> reload;  // a reload still running
};

// How a load of the holder starts: an invalidation's computation or a controller reload, which
// shows the data meanwhile unless told.
void startHeldListLoad(HeldList& held, bool byReload, bool keepShowingData = true) {
  if (byReload) {
    held.reload.emplace(held.controller().reload(keepShowingData));
  } else {
    held.container.invalidate(held.provider);
  }
}

}  // namespace

TEST(LoadOrder, AnOperationsChangeOutlastsALoadStartedBeforeIt) {
  enum class Step { change, markBusy, answer, fail };
  struct Case {
    const char* label;
    bool byReload;
    std::vector<Step> steps;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {"computation answered after a change", false, {Step::change, Step::answer}, {"a", "c"}},
      {"reload answered after a change", true, {Step::change, Step::answer}, {"a", "c"}},
      {"computation failing after a change", false, {Step::change, Step::fail}, {"a", "c"}},
      {"reload failing after a change", true, {Step::change, Step::fail}, {"a", "c"}},
      {"computation answered before a change", false, {Step::answer, Step::change}, {"a", "b", "c"}},
      {"reload answered before a change", true, {Step::answer, Step::change}, {"a", "b", "c"}},
      {"computation answered while an operation only shows it is busy", false, {Step::markBusy, Step::answer},
       {"a", "b"}},
      {"reload answered while an operation only shows it is busy", true, {Step::markBusy, Step::answer}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeldList held;
    ASSERT_EQ(held.list(), QStringList{"a"});
    startHeldListLoad(held, c.byReload);
    ASSERT_TRUE(held.shown().isLoading());
    for (const Step step : c.steps) {
      switch (step) {
        case Step::change: held.controller().add(QStringLiteral("c")); break;
        case Step::markBusy: held.controller().markBusy(); break;
        case Step::answer: held.loads.answer(1, QStringList{"a", "b"}); break;
        case Step::fail: held.loads.answer(1, std::nullopt); break;
      }
    }
    EXPECT_FALSE(held.shown().isLoading());
    EXPECT_FALSE(held.shown().hasError()) << held.shown().errorText().toStdString();
    EXPECT_EQ(held.list(), c.expected);
    EXPECT_EQ(held.loads.started(), 2) << "nothing loads again";
  }
}

// A change made while nothing is shown lacks the rest of the content, and the load out then
// read the content before the change: neither is shown as the result, the holder loads again.
TEST(LoadOrder, AChangeMadeWhileNothingIsShownHasTheHolderLoadAgain) {
  struct Case {
    const char* label;
    bool byReload;
  };
  for (const Case c : {Case{"first computation", false}, Case{"reload showing nothing meanwhile", true}}) {
    SCOPED_TRACE(c.label);
    HeldList held(/*answerFirstLoad=*/c.byReload);
    if (c.byReload) startHeldListLoad(held, true, /*keepShowingData=*/false);
    const int out = held.loads.started() - 1;
    ASSERT_FALSE(held.shown().hasValue());
    held.controller().add(QStringLiteral("c"));
    EXPECT_EQ(held.list(), QStringList{"c"});
    held.loads.answer(out, QStringList{"a"});
    ASSERT_EQ(held.loads.started(), out + 2) << "a new load starts";
    EXPECT_TRUE(held.shown().isLoading());
    EXPECT_EQ(held.list(), QStringList{"c"}) << "the change stays shown while the holder loads again";
    held.loads.answer(out + 1, QStringList{"a", "c"});
    EXPECT_FALSE(held.shown().isLoading());
    EXPECT_EQ(held.list(), (QStringList{"a", "c"}));
  }
}

TEST(LoadOrder, TheLatestLoadStartedSetsTheValueWhetherComputationOrReload) {
  struct Case {
    const char* label;
    bool olderByReload;
    bool olderAnswersFirst;
  };
  for (const Case c : {Case{"reload, then computation; the reload answers last", true, false},
                       Case{"computation, then reload; the computation answers first", false, true},
                       Case{"computation, then reload; the computation answers last", false, false}}) {
    SCOPED_TRACE(c.label);
    HeldList held;
    startHeldListLoad(held, c.olderByReload);
    startHeldListLoad(held, !c.olderByReload);
    if (c.olderAnswersFirst) {
      held.loads.answer(1, QStringList{"older"});
      EXPECT_TRUE(held.shown().isLoading()) << "the older answer is not shown";
      held.loads.answer(2, QStringList{"newer"});
    } else {
      held.loads.answer(2, QStringList{"newer"});
      held.loads.answer(1, QStringList{"older"});
    }
    EXPECT_FALSE(held.shown().isLoading());
    EXPECT_EQ(held.list(), QStringList{"newer"});
  }
}
