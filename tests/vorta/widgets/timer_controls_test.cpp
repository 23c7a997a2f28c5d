#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <memory>

#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "brenk_common/widgets/theme_scope.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/providers/timer_provider.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/timer_controls.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

class TimerControlsTest : public testsupport::VortaHolderTest {
 protected:
  void SetUp() override {
    VortaHolderTest::SetUp();
    vortatest::applyTheme(Brightness::light);
    putProject("p1");
    signIn(kAnn);
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 300);
    row_ = new QHBoxLayout(window_.get());
  }
  void TearDown() override {
    // The views were given a reference to the container, so they go before the base takes down
    // what they use.
    window_.reset();
    VortaHolderTest::TearDown();
  }
  // Stores the issue on the service and builds the local record from the same fields, so that both
  // start from the same state and time.
  std::shared_ptr<LineItem> issue(const std::string& id, Json extra = Json::object()) {
    putIssue("p1", id, extra);
    Json json{{"id", id}};
    for (auto it = extra.begin(); it != extra.end(); ++it) json[it.key()] = it.value();
    return std::make_shared<LineItem>(LineItem::fromJson(json));
  }
  struct Views {
    TimerDisplay* display;
    TimerControls* controls;
  };
  // The window owns the views, so several can stand side by side until TearDown.
  Views place(const std::shared_ptr<LineItem>& record, bool compact = false) {
    Views v{new TimerDisplay(container(), record, window_.get()),
            new TimerControls(container(), record, compact, window_.get())};
    row_->addWidget(v.display);
    row_->addWidget(v.controls);
    window_->show();
    return v;
  }
  TimerNotifier& timer() { return container().notifier(timerProvider); }
  // Both steps are needed: the clock supplies the elapsed second, and running the ticker makes the
  // displays take notice of it. No real time passes.
  void tick() {
    clock_->advanceSeconds(1);
    timer().displayTicker().runIfDue();
  }
  std::vector<Json> updates(const std::string& id) { return bodies("PUT", "/go-api/pm/issues/" + id); }

  std::unique_ptr<QWidget> window_;
  QHBoxLayout* row_ = nullptr;
};

TEST_F(TimerControlsTest, DisplayShowsTheRoundedTotal) {
  // The total is rounded to whole seconds, and hours do not wrap at 24. 3725.4 becomes 3725, which
  // is 1 h 2 min 5 s. 359999.6 becomes 360000, exactly 100 hours, where cutting off the fraction
  // would show 99:59:59.
  const std::pair<double, const char*> cases[] = {{3725.4, "01:02:05"}, {359999.6, "100:00:00"}, {0.4, "00:00:00"}};
  for (const auto& [seconds, text] : cases) {
    // Lives for one round of the loop and leaves the window's children when destroyed, so the
    // window does not delete it again.
    TimerDisplay display(container(), issue("t", {{"timeSpent", seconds}}), window_.get());
    EXPECT_EQ(display.text(), QString::fromLatin1(text)) << seconds;
    EXPECT_FALSE(display.isRunning());
  }
  TimerDisplay none(container(), issue("n"), window_.get());
  EXPECT_EQ(none.text(), QStringLiteral("00:00:00"));
}

TEST_F(TimerControlsTest, StartingAnotherIssueFreezesTheFirstAtItsSavedTotal) {
  auto a = issue("a", {{"timeSpent", 100.0}, {"status", "IN_PROGRESS"}});
  auto b = issue("b", {{"timeSpent", 50.0}, {"status", "IN_PROGRESS"}});
  auto c = issue("c", {{"status", "IN_PROGRESS"}});
  const Views va = place(a);
  const Views vb = place(b, true);
  const Views vc = place(c);
  for (const Views& v : {va, vb, vc}) EXPECT_EQ(v.controls->toggleButton()->toolTip(), QStringLiteral("Start timer"));

  QTest::mouseClick(va.controls->toggleButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return va.display->isRunning(); }));
  EXPECT_EQ(va.controls->toggleButton()->toolTip(), QStringLiteral("Stop timer"));
  EXPECT_EQ(vb.controls->toggleButton()->toolTip(), QStringLiteral("Start timer"));
  // Taken after the start has gone through, so that repaints caused by the start itself are not
  // blamed on the ticks.
  const int otherRepaints = vc.display->repaintCount();
  for (int i = 0; i < 3; ++i) tick();
  // 100 saved seconds and three ticks make 103, shown as 1 min 43 s.
  EXPECT_EQ(va.display->text(), QStringLiteral("00:01:43"));
  EXPECT_EQ(vc.display->repaintCount(), otherRepaints) << "a tick repaints only the timed issue";

  QTest::mouseClick(vb.controls->toggleButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return vb.display->isRunning(); }));
  EXPECT_FALSE(va.display->isRunning());
  // Stopping sends the cleared running flag and the new total, 100 + 3, in a single update.
  EXPECT_EQ(updates("a").back(), (Json{{"set", {{"isTimerRunning", false}, {"timeSpent", 103.0}}}}));
  EXPECT_EQ(va.display->text(), QStringLiteral("00:01:43"));
  tick();
  EXPECT_EQ(va.display->text(), QStringLiteral("00:01:43")) << "A counts no more";
  // B gets just the tick after its own start: 50 + 1 = 51.
  EXPECT_EQ(vb.display->text(), QStringLiteral("00:00:51"));
  EXPECT_EQ(va.controls->toggleButton()->toolTip(), QStringLiteral("Start timer"));
  EXPECT_EQ(vb.controls->toggleButton()->toolTip(), QStringLiteral("Stop timer"));
  EXPECT_EQ(vc.controls->toggleButton()->toolTip(), QStringLiteral("Start timer"));
  EXPECT_FALSE(vb.controls->resetButton()) << "compact: no reset";

  // Reset of an issue that is not timed still clears its time on the service.
  const std::size_t before = updates("c").size();
  QTest::mouseClick(vc.controls->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return updates("c").size() == before + 1; }));
  EXPECT_EQ(updates("c").back()["set"]["timeSpent"], 0.0);
  EXPECT_TRUE(vb.display->isRunning()) << "B's run goes on";
}

TEST_F(TimerControlsTest, AFailureShowsTimerError) {
  // Built without issue(), so the service does not know this id and starting its timer fails.
  auto missing = std::make_shared<LineItem>(LineItem::fromJson(Json{{"id", "gone"}, {"status", "IN_PROGRESS"}}));
  const Views v = place(missing);
  QTest::mouseClick(v.controls->toggleButton(), Qt::LeftButton);
  SnackBarHost* host = SnackBarHost::of(window_.get());
  // The null check comes first, so a missing host makes the wait fail instead of crashing the
  // test.
  ASSERT_TRUE(waitUntil([&] { return host && host->text().startsWith(QStringLiteral("Timer error: ")); }));
  EXPECT_EQ(host->fill(), brenk::themeFor(window_.get()).colorScheme.errorContainer);
  // A failed start must leave the button usable for another try.
  EXPECT_TRUE(v.controls->toggleButton()->isEnabled());
}

}  // namespace
