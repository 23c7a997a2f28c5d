#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "brenk_common/utils/clock.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/gantt_tab.h"
#include "vorta/screens/project/tabs/gantt_timeline_state.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/gantt_chart_view.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Seconds in a fixed 24-hour day, 86400. It is not a calendar day: across a daylight saving change
// the UTC hour stays and the local hour differs.
constexpr qint64 kGanttTestDay = 24LL * 60 * 60;

// Where on a bar a gesture starts.
enum class BarSpot { middle, startHandle, endHandle };

// Holds the tab under test plus helpers that turn an issue id into a point on its bar and a
// gesture into Qt events. The helpers read tab_ without a check, so open() or an assignment to
// tab_ has to come first.
class GanttTabTest : public vortatest::TaskViewTest {
 protected:
  // The base fixture is set up before the sign-in, which relies on it.
  void SetUp() override {
    TaskViewTest::SetUp();
    signIn(kAnn);
  }
  // Clears the tab factory that one test installs, so the registration does not carry over into
  // later tests of the same process.
  void TearDown() override {
    setProjectTabFactory(QStringLiteral("tab_gantt"), {});
    TaskViewTest::TearDown();
  }

  // Local day `offset` from the clock's today at `hour`, as the service's UTC text.
  std::string dayAt(int offset, int hour = 9) {
    // The day is counted in local time and converted to UTC last, so the offset means a local
    // calendar day even where UTC already has another date.
    const QDate day = gantt::localDay(brenk::Clock::global().now()).addDays(offset);
    return brenk::DateTime::fromParts(day.year(), day.month(), day.day(), hour).toUtc().toIso8601().toStdString();
  }
  // Shifts an ISO time by whole 24-hour steps and writes it back as UTC text. With 0 days it just
  // brings a time into the same text form as the other expected values.
  static std::string plusDays(const std::string& text, int days) {
    return brenk::DateTime::parse(QString::fromStdString(text))
        .addSeconds(days * kGanttTestDay)
        .toUtc()
        .toIso8601()
        .toStdString();
  }

  // Builds and shows the tab for project p1, then waits until loading has ended in either an error
  // or a body. Without a scoped list the tab loads the project's issues itself. An earlier tab is
  // not deleted here, so a test that opens twice deletes the first one before the second call.
  GanttTab* open(std::optional<IssueRecords> scoped = std::nullopt) {
    tab_ = new GanttTab(container(), navigation_.navigation(), QStringLiteral("p1"), window_.get(), std::move(scoped));
    tab_->setGeometry(0, 0, 1200, 700);
    tab_->show();
    showWindow(1200, 700);
    EXPECT_TRUE(waitUntil([&] { return tab_->bodyState() != QLatin1String("loading") && (tab_->bodyState() == QLatin1String("error") || tab_->body()); }));
    return tab_;
  }
  // Null while there is no body, and also when the body shows the empty message instead of a
  // chart.
  GanttChartView* chart() {
    TimelineBody* body = tab_->body();
    return body ? body->chart() : nullptr;
  }
  GanttRowsModel* model() { return tab_->state()->model(); }
  // Waits until no date write runs and the project's list has been fetched again.
  void settle() {
    // Call this after the PUT has been seen; before the write starts these conditions can already
    // hold and the wait would end at once. It needs at least one row, so it cannot be used on an
    // empty project. A timeout ends this helper, not the calling test.
    ASSERT_TRUE(waitUntil([&] {
      const auto value = container().read(issueProvider(QStringLiteral("p1")));
      return model()->rows().size() > 0 && !value.isLoading() && chart() && chart()->isVisible() &&
             std::none_of(model()->rows().begin(), model()->rows().end(), [&](const auto& r) { return model()->isSaving(r->id); });
    }));
  }

  QPoint barPoint(const QString& id, BarSpot spot) {
    const int row = model()->rowOf(id);
    EXPECT_GE(row, 0) << id.toStdString();
    const QRectF bar = model()->drawnBar(row);
    // The edge handles are hit 3 px inside the bar's ends; the middle is far enough away on a bar
    // of a day or more to count as a move.
    const double x = spot == BarSpot::startHandle ? bar.left() + 3 : spot == BarSpot::endHandle ? bar.right() - 3 : bar.center().x();
    // Model coordinates span the whole timeline, so they are mapped through the chart's scroll
    // position before an event is sent there.
    return chart()->toViewport(QPointF(x, bar.center().y()));
  }
  // Sends the event straight to the viewport and returns once it is handled, so callers can check
  // the result at once. `button` is the one that changed, `buttons` those held afterwards: a move
  // has no changed button, and a left release leaves none held.
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* canvas = chart()->viewport();
    QMouseEvent event(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  }
  void drag(const QString& id, BarSpot spot, int dx) {
    // The start point is taken once, before the press, because the drawn bar moves with the drag
    // and a later lookup would give another point.
    const QPoint from = barPoint(id, spot);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Multiplying before dividing makes the last step land exactly on dx: 17 px gives moves at 4,
    // 8, 12 and 17.
    for (int step = 1; step <= 4; ++step) mouse(QEvent::MouseMove, from + QPoint(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
  }
  void tap(const QString& id) {
    const QPoint at = barPoint(id, BarSpot::middle);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  // Sends the press alone, since the menu is expected on press. The result can be null, so callers
  // assert it before use.
  QMenu* rightClick(const QString& id) {
    mouse(QEvent::MouseButtonPress, barPoint(id, BarSpot::middle), Qt::RightButton, Qt::RightButton);
    return chart()->contextMenu();
  }
  // Separators are written as "-", which lets a test compare the whole menu, grouping included,
  // with one list.
  static QStringList menuLabels(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
  }
  static QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  // An empty string stands for a missing host as well as for no text.
  QString snack() {
    SnackBarHost* host = SnackBarHost::of(tab_);
    return host ? host->text() : QString();
  }
  std::string issuePath(const char* id) { return std::string("/go-api/pm/projects/p1/issues/") + id; }

  vortatest::FakeNavigation navigation_;
  // After a test deletes the tab, this pointer must be set again before another helper is used.
  GanttTab* tab_ = nullptr;
};

TEST_F(GanttTabTest, DragsWriteWholeDaysOnRelease) {
  // Different hours for start and end show that a drag shifts whole days and keeps each time of
  // day.
  const std::string spanStart = dayAt(1, 9), spanEnd = dayAt(3, 17);
  const std::string dueOnly = dayAt(2, 10);
  const std::string endStart = dayAt(4, 8), endDue = dayAt(6, 12);
  putIssue("p1", "span", {{"timeStart", spanStart}, {"timeEnd", spanEnd}});
  putIssue("p1", "due", {{"timeEnd", dueOnly}});
  putIssue("p1", "ends", {{"timeStart", endStart}, {"timeEnd", endDue}});
  putIssue("p1", "undated", {{"name", "No dates"}});
  open();
  ASSERT_TRUE(chart());
  // An undated bar has no stored date to shift, so its new end is counted from the clock's current
  // time: two days of drag give this instant plus two days.
  const std::string now = brenk::Clock::global().now().toUtc().toIso8601().toStdString();

  struct Case {
    const char* name;
    const char* issue;
    BarSpot spot;
    // Pixels; one day is 36 px wide and the distance is rounded to whole days. 17 px is 0.47 of a
    // day and gives 0, while 18 px is exactly half and gives 1, or -1 to the left.
    int dx;
    Json set;  // null: nothing written
  };
  // The order matters, as "span" keeps the dates of the case before: 18 px moves it a day on and
  // -18 px brings it back, which the later start-edge case builds on. An edge cannot cross the
  // other one. Dragging the start from day 1 by 5 days would pass the end on day 3, so it stops
  // one day before the end; the end dragged back from day 6 to day 1 stops one day after the start
  // on day 4.
  const Case cases[] = {
      {"17 px", "span", BarSpot::middle, 17, nullptr},
      {"18 px", "span", BarSpot::middle, 18, {{"timeStart", plusDays(spanStart, 1)}, {"timeEnd", plusDays(spanEnd, 1)}}},
      {"-18 px", "span", BarSpot::middle, -18, {{"timeStart", spanStart}, {"timeEnd", spanEnd}}},
      {"due only", "due", BarSpot::middle, 36, {{"timeEnd", plusDays(dueOnly, 1)}}},
      {"start past due", "span", BarSpot::startHandle, 5 * 36, {{"timeStart", plusDays(spanEnd, -1)}}},
      {"end before start", "ends", BarSpot::endHandle, -5 * 36, {{"timeEnd", plusDays(endStart, 1)}}},
      {"undated moved", "undated", BarSpot::middle, 72, nullptr},
      {"undated end edge", "undated", BarSpot::endHandle, 72, {{"timeEnd", plusDays(now, 2)}}},
  };
  for (const Case& c : cases) {
    // Several cases write the same issue, so the wait below looks for one more PUT than before,
    // not for a first one.
    const std::size_t before = sent("PUT", issuePath(c.issue));
    drag(QString::fromLatin1(c.issue), c.spot, c.dx);
    const QString id = QString::fromLatin1(c.issue);
    EXPECT_TRUE(model()->offsets(id).isZero()) << c.name << ": the bar returns to its place on release";
    if (c.set.is_null()) {
      EXPECT_FALSE(model()->isSaving(id)) << c.name << ": nothing is written";
      continue;
    }
    EXPECT_TRUE(model()->isSaving(id)) << c.name;
    ASSERT_TRUE(waitUntil([&] { return sent("PUT", issuePath(c.issue)) == before + 1; })) << c.name;
    // The next case has to press a bar that is no longer saving and is laid out from the stored
    // dates.
    settle();
    // The whole body is compared, so an edge drag that also sent the untouched date would fail.
    EXPECT_EQ(bodies("PUT", issuePath(c.issue)).back(), (Json{{"set", c.set}})) << c.name;
  }
  // Six of the eight cases write. Counting at the end also catches a late PUT from a case that
  // should have written nothing.
  EXPECT_EQ(sentMatching("PUT", ".*"), 6u);
}

// Checks the drawn bar during the three phases of a drag: it follows the pointer unsnapped,
// returns to rest on release, and ignores a new drag until the write has ended.
TEST_F(GanttTabTest, BarsFollowTheDragAndASavingBarCannotBeDraggedAgain) {
  putIssue("p1", "span", {{"timeStart", dayAt(1)}, {"timeEnd", dayAt(2)}});
  open();
  const QRectF rest = model()->drawnBar(0);
  const QPoint from = barPoint("span", BarSpot::middle);
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, from + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, from + QPoint(25, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(model()->drawnBar(0), rest.translated(25, 0)) << "pixel by pixel";
  // The held reply keeps the bar in its saving state for as long as the test needs. It is set up
  // before the release, because the release starts the write.
  standin().injectFault(standin::FaultKind::Hold, "PUT", issuePath("span"));
  // 40 px is 1.11 days and rounds to one, so this release does write.
  mouse(QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(model()->drawnBar(0), rest);
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  drag("span", BarSpot::middle, 72);
  EXPECT_EQ(model()->drawnBar(0), rest) << "no second drag while saving";
  standin().releaseHeld();
  settle();
  // Counted after settle, so a PUT started by the second drag would show up here.
  EXPECT_EQ(sent("PUT", issuePath("span")), 1u);
}

// A moved bar stays where it was dropped, also when it was the earliest and the window would
// start later without it; a bar without dates cannot move and says so, writing nothing.
TEST_F(GanttTabTest, DroppedBarsStayWhereDroppedAndAnUndatedOneSaysWhy) {
  const std::string firstStart = dayAt(0, 9), firstEnd = dayAt(1, 17);
  putIssue("p1", "first", {{"timeStart", firstStart}, {"timeEnd", firstEnd}});
  putIssue("p1", "later", {{"timeStart", dayAt(3)}, {"timeEnd", dayAt(5)}});
  putIssue("p1", "undated", {{"name", "No dates"}});
  open();
  ASSERT_TRUE(chart());
  // Compares positions on the screen, not in the model: when the timeline's first day changes, a
  // bar's model x changes too, and the scroll position has to make up for it.
  const auto onScreen = [&](const char* id) {
    const QRectF bar = model()->drawnBar(model()->rowOf(QString::fromLatin1(id)));
    return chart()->viewport()->mapToGlobal(chart()->toViewport(bar.topLeft()));
  };

  const QPoint firstBefore = onScreen("first");
  drag("first", BarSpot::middle, 72);
  ASSERT_TRUE(waitUntil([&] { return sent("PUT", issuePath("first")) == 1; }));
  settle();
  // Read from the service's store, so the check covers what was saved and not just what the chart
  // shows.
  const std::optional<Json> stored = standin().store().get("line-items", "first");
  ASSERT_TRUE(stored);
  // Both sides go through the same parse and UTC formatting, so a different spelling of the same
  // instant does not fail the test.
  EXPECT_EQ(brenk::DateTime::parse(QString::fromStdString(stored->at("timeStart").get<std::string>())).toUtc().toIso8601().toStdString(),
            plusDays(firstStart, 2));
  EXPECT_EQ(brenk::DateTime::parse(QString::fromStdString(stored->at("timeEnd").get<std::string>())).toUtc().toIso8601().toStdString(),
            plusDays(firstEnd, 2));
  EXPECT_EQ(onScreen("first"), firstBefore + QPoint(72, 0)) << "the bar sits where it was dropped";

  const QPoint undatedBefore = onScreen("undated");
  drag("undated", BarSpot::middle, 72);
  // Checked without a wait, as the message has to appear during the gesture itself.
  EXPECT_EQ(snack(), GanttTimelineState::undatedMoveMessage());
  EXPECT_FALSE(model()->isSaving("undated"));
  EXPECT_EQ(onScreen("undated"), undatedBefore);
  EXPECT_EQ(sent("PUT", issuePath("undated")), 0u);
  EXPECT_FALSE(standin().store().get("line-items", "undated")->contains("timeStart"));
}

// A chart whose first task lies weeks back opens with today's line in view.
TEST_F(GanttTabTest, OpensWithTodayInView) {
  putIssue("p1", "old", {{"timeStart", dayAt(-60)}, {"timeEnd", dayAt(-50)}});
  putIssue("p1", "later", {{"timeStart", dayAt(1)}, {"timeEnd", dayAt(40)}});
  open();
  ASSERT_TRUE(chart() && model()->todayX());
  // The first task starts 60 days back, so today lies at least 60 * 36 = 2160 px into the
  // timeline, beyond the 1200 px tab. A scroll value above 0 shows that the opening scroll has
  // been applied.
  ASSERT_TRUE(waitUntil([&] { return chart()->viewport()->width() > 0 && chart()->horizontalScrollBar()->value() > 0; }));
  const int todayOnScreen = chart()->toViewport(QPointF(static_cast<double>(*model()->todayX()), 0)).x();
  EXPECT_GT(todayOnScreen, 0);
  // Today belongs in the left half of the view, which leaves more room for the days ahead.
  EXPECT_LT(todayOnScreen, chart()->viewport()->width() / 2);
}

TEST_F(GanttTabTest, FailedDateWriteShowsTheErrorAndKeepsTheOldDates) {
  // Created before the failing write so that its log record is captured.
  testsupport::ScopedLogBuffer buffer;
  const std::string start = dayAt(1), end = dayAt(2);
  putIssue("p1", "span", {{"timeStart", start}, {"timeEnd", end}});
  open();
  const QRectF rest = model()->drawnBar(0);
  standin().injectStatus("PUT", issuePath("span"), 500, R"({"message":"disk full"})", -1);
  drag("span", BarSpot::middle, 36);
  ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Failed to update dates: ")); })) << snack().toStdString();
  EXPECT_FALSE(model()->isSaving("span")) << "interactive again";
  EXPECT_EQ(model()->drawnBar(0), rest);
  // Shifting by 0 days puts the expected start into the same UTC text form as the model's value.
  EXPECT_EQ(model()->rows().at(0)->timeStart->toUtc().toIso8601().toStdString(), plusDays(start, 0));
  EXPECT_EQ(SnackBarHost::of(tab_)->dismissTimer()->interval(), 2000);
  bool recorded = false;
  for (const auto& record : buffer->bufferedRecords()) {
    const std::string message = record.value("message", std::string());
    // rfind with position 0 matches at the very start only, which makes it a prefix test; the
    // service's own error text follows and is not compared.
    if (message.rfind("User-visible error: Failed to update dates: ", 0) == 0) {
      recorded = record.value("source", std::string()) == "vorta.ganttTab.snackbar";
    }
  }
  EXPECT_TRUE(recorded);
}

TEST_F(GanttTabTest, ProjectTabChartsTopLevelIssuesAndTheScopedViewItsList) {
  putIssue("p1", "sprint", {{"lineItemType", "SPRINT"}, {"timeStart", dayAt(0)}, {"timeEnd", dayAt(5)}});
  putIssue("p1", "child", {{"parentLineItem", {{"id", "sprint"}}}, {"timeStart", dayAt(1)}});
  open();
  EXPECT_EQ(model()->rows().size(), 1);
  EXPECT_EQ(model()->rowOf("child"), -1);
  // Today's column carries the line: the window starts two days before today.
  EXPECT_EQ(model()->todayX(), std::optional<qint64>(2 * 36 + 18));
  // Taken from the provider while the first tab still exists. This list holds parent and child
  // alike, whereas the project tab leaves out the child.
  const IssueRecords all = dataOf(issueProvider(QStringLiteral("p1")));
  delete tab_;
  open(all);
  EXPECT_EQ(model()->rows().size(), 2);
  EXPECT_GE(model()->rowOf("child"), 0);

  // The name column opens the issue; the factory builds this tab.
  QWidget* names = chart()->nameColumn();
  // Rows are 36 px high, so row * 36 + 18 is the middle of the child's row.
  QTest::mouseClick(names, Qt::LeftButton, {}, QPoint(40, model()->rowOf("child") * 36 + 18));
  EXPECT_EQ(navigation_.moves, (QStringList{"/projects/p1/issues/child"}));
  installGanttTab();
  ProjectTabContext context;
  context.container = &container();
  context.projectId = QStringLiteral("p1");
  // Built without a parent, so the unique_ptr owns the widget and destroys it before the fixture
  // is torn down.
  std::unique_ptr<QWidget> built(projectTabFactory(QStringLiteral("tab_gantt"))(context, nullptr));
  EXPECT_TRUE(qobject_cast<GanttTab*>(built.get()));
}

// An empty project still gets a body, with a label in place of the chart; a failed load ends in
// the error state instead.
TEST_F(GanttTabTest, EmptyAndFailedLoads) {
  open();
  ASSERT_TRUE(tab_->body());
  EXPECT_FALSE(chart());
  EXPECT_EQ(tab_->findChild<QLabel*>(QStringLiteral("gantt_empty"))->text(), QStringLiteral("No tasks to show on the timeline."));
  delete tab_;
  // Has to be in place before the tab is constructed, since its load starts without the tab being
  // shown.
  standin().injectStatus("GET", "/go-api/pm/projects/p2/issues", 404, R"({"message":"no such project"})", -1);
  // Built by hand because open() is tied to project p1.
  tab_ = new GanttTab(container(), navigation_.navigation(), QStringLiteral("p2"), window_.get());
  ASSERT_TRUE(waitUntil([&] { return tab_->bodyState() == QLatin1String("error"); }));
  EXPECT_TRUE(tab_->findChild<QLabel*>(QStringLiteral("gantt_error"))->text().startsWith(QStringLiteral("Failed to load timeline: ")));
}

// Starts each test with A, B and C on separate days and in that order, no links between them, and
// link mode switched on through the toolbar button.
class GanttLinkTest : public GanttTabTest {
 protected:
  void SetUp() override {
    GanttTabTest::SetUp();
    putIssue("p1", "A", {{"name", "Strip roof"}, {"timeStart", dayAt(0)}, {"timeEnd", dayAt(2)}});
    putIssue("p1", "B", {{"name", "Frame"}, {"timeStart", dayAt(3)}, {"timeEnd", dayAt(4)}});
    putIssue("p1", "C", {{"name", "Tile"}, {"timeStart", dayAt(5)}, {"timeEnd", dayAt(6)}});
    open();
    QTest::mouseClick(tab_->body()->toolbar()->linkButton(), Qt::LeftButton);
  }
  // Waits until the link write has ended (the source is cleared) and the list is fetched again.
  void linkWritten() {
    // Call this after both taps; with no source chosen yet the condition is already true.
    ASSERT_TRUE(waitUntil([&] { return tab_->state()->linkSource().isEmpty(); }));
    settle();
  }
  // Links by tapping two bars; waits for the write when one is expected.
  void link(const char* from, const char* to, bool writes) {
    // Counts PUTs to all issues, so a link written to the wrong issue is noticed too.
    const std::size_t before = sentMatching("PUT", ".*");
    tap(QString::fromLatin1(from));
    tap(QString::fromLatin1(to));
    if (writes) {
      ASSERT_TRUE(waitUntil([&] { return sentMatching("PUT", ".*") == before + 1; }));
      linkWritten();
    } else {
      // Checked right after the second tap, as a refusal is decided without asking the service.
      // The next pair begins with a source tap, so a refusal must leave no source behind.
      EXPECT_EQ(sentMatching("PUT", ".*"), before);
    }
  }
};

TEST_F(GanttLinkTest, TappingTwoBarsLinksThemAndDrawsTheArrow) {
  TimelineBody* body = tab_->body();
  EXPECT_EQ(body->toolbar()->linkButton()->text(), QStringLiteral("Exit link mode"));
  EXPECT_EQ(body->toolbar()->hint()->text(), QStringLiteral("Tap a source task, then a target task to create a dependency."));
  EXPECT_EQ(body->banner()->text()->text(), QStringLiteral("Tap the source task first."));
  tap("A");
  EXPECT_EQ(tab_->state()->linkSource(), QStringLiteral("A"));
  EXPECT_EQ(tab_->body()->banner()->text()->text(), QStringLiteral("Now tap the target task."));
  tap("B");
  ASSERT_TRUE(waitUntil([&] { return sent("PUT", issuePath("B")) == 1; }));
  linkWritten();
  // The link is stored on the target: B lists A as its dependency, and A is not written.
  EXPECT_EQ(bodies("PUT", issuePath("B")).front().dump(), R"({"set":{"dependencyLineItems":[{"id":"A"}]}})");
  EXPECT_TRUE(tab_->state()->linkMode()) << "further links can be made at once";
  EXPECT_TRUE(tab_->state()->linkSource().isEmpty());
  const int a = model()->rowOf("A"), b = model()->rowOf("B");
  ASSERT_EQ(model()->edges().size(), 1);
  // An arrow runs from the right end of the source bar to the left end of the target bar, each at
  // the middle of its 36 px row.
  EXPECT_EQ(model()->edges().front(),
            (gantt::DependencyEdge{QPointF(static_cast<double>(model()->bars()[a].right()), a * 36 + 18),
                                   QPointF(static_cast<double>(model()->bars()[b].left), b * 36 + 18)}));
  // The arrow's head is painted just before B's bar.
  const QImage canvas = chart()->viewport()->grab().toImage();
  // Two pixels before the arrow's end, which is inside its head and still outside B's bar.
  const QPoint head = chart()->toViewport(model()->edges().front().end - QPointF(2, 0));
  // The grabbed image is in device pixels, so the logical point is scaled by the pixel ratio;
  // otherwise a high-density screen would be sampled in the wrong place.
  const QColor painted = canvas.pixelColor(head * canvas.devicePixelRatio());
  EXPECT_LT(painted.lightness(), 235) << "something is drawn over the background";

  // The same bar twice clears the source and stays in link mode.
  tap("C");
  tap("C");
  EXPECT_TRUE(tab_->state()->linkMode());
  EXPECT_TRUE(tab_->state()->linkSource().isEmpty());
  // "Cancel" ends link mode.
  QTest::mouseClick(tab_->body()->banner()->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(tab_->state()->linkMode());
  EXPECT_FALSE(tab_->body()->banner()->isVisible());
}

// Walks through the answers a link can get: written, refused as a duplicate, refused as the direct
// reverse of an existing link, and failed at the service. The reverse check looks at the pair
// itself, so a loop through three issues is accepted.
TEST_F(GanttLinkTest, RefusedLinksSayWhyAndALoopOfThreeIsWritten) {
  testsupport::ScopedLogBuffer buffer;
  link("A", "B", true);
  link("A", "B", false);
  EXPECT_EQ(snack(), QStringLiteral("Already linked"));
  link("B", "A", false);
  EXPECT_EQ(snack(), QStringLiteral("Would create a cycle"));
  standin().injectStatus("PUT", issuePath("C"), 500, R"({"message":"locked"})", -1);
  // Uses tap instead of link(), because this write is sent but fails, and the message is what has
  // to be awaited.
  tap("A");
  tap("C");
  ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Failed to link: ")); })) << snack().toStdString();
  EXPECT_TRUE(tab_->state()->linkSource().isEmpty());
  EXPECT_TRUE(model()->rows().at(model()->rowOf("C"))->dependencyLineItems.isEmpty());
  // Removes the injected 500 so that the next link to C can be written.
  standin().clearFaults();
  link("B", "C", true);
  // Closes the loop: B already depends on A and C on B, and now A depends on C, which gives the
  // three edges checked below.
  link("C", "A", true);
  EXPECT_EQ(bodies("PUT", issuePath("A")).back().dump(), R"({"set":{"dependencyLineItems":[{"id":"C"}]}})");
  EXPECT_EQ(model()->edges().size(), 3);

  // Failures are recorded as errors with the chart's source; the refusals above are not errors.
  std::vector<std::string> errors;
  for (const auto& record : buffer->bufferedRecords()) {
    const std::string message = record.value("message", std::string());
    if (message.rfind("User-visible", 0) == 0) {
      EXPECT_EQ(record.value("source", std::string()), "vorta.ganttTab.snackbar");
      // 36 characters are exactly "User-visible error: Failed to link: ", which cuts off the text
      // that comes from the service.
      errors.push_back(message.substr(0, 36));
    }
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"User-visible error: Failed to link: "}));
}

TEST_F(GanttTabTest, ContextMenuOpensAndUnlinks) {
  putIssue("p1", "E", {{"name", "Order tiles"}, {"timeStart", dayAt(0)}});
  putIssue("p1", "G", {{"name", "Hire crane"}, {"timeStart", dayAt(0)}});
  // H is given no name here, and its menu entry below reads "Issue H".
  putIssue("p1", "H", {{"timeStart", dayAt(0)}});
  putIssue("p1", "D", {{"timeStart", dayAt(1)}, {"dependencyLineItems", Json::array({{{"id", "E"}}})}});
  putIssue("p1", "F", {{"timeStart", dayAt(2)},
                       {"dependencyLineItems", Json::array({{{"id", "E"}}, {{"id", "G"}}, {{"id", "H"}}})}});
  open();
  QMenu* menu = rightClick("D");
  ASSERT_TRUE(menu);
  // With a single dependency there is no "Remove all dependencies" entry; F, with three, has one.
  EXPECT_EQ(menuLabels(menu), (QStringList{"Open details", "-", "Unlink from Order tiles"}));
  menuAction(menu, "Unlink from Order tiles")->trigger();
  ASSERT_TRUE(waitUntil([&] { return snack() == QLatin1String("Unlinked from Order tiles"); })) << snack().toStdString();
  // Unlinking names the removed ids under "remove" and leaves "set" empty, so links that are not
  // named stay untouched.
  EXPECT_EQ(bodies("PUT", issuePath("D")).front().dump(), R"({"set":{},"remove":{"dependencyLineItems":[{"id":"E"}]}})");
  // The text is drawn in the bar's readable colour even under the window's theme style sheet.
  QWidget* snackText = SnackBarHost::of(tab_)->findChild<QWidget*>(QStringLiteral("snack_bar_text"));
  // The text colour is judged from the rendered pixels, because a style sheet can override the
  // palette. Glyph edges are blended, so the lightest pixel is the one to test.
  const QImage snackImage = snackText->grab().toImage();
  int lightest = 0;
  for (int y = 0; y < snackImage.height(); ++y) {
    for (int x = 0; x < snackImage.width(); ++x) lightest = std::max(lightest, snackImage.pixelColor(x, y).lightness());
  }
  EXPECT_GT(lightest, 200) << "light text on the dark bar";
  settle();

  menu = rightClick("F");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menuLabels(menu), (QStringList{"Open details", "-", "Unlink from Order tiles", "Unlink from Hire crane",
                                           "Unlink from Issue H", "Remove all dependencies"}));
  menuAction(menu, "Remove all dependencies")->trigger();
  ASSERT_TRUE(waitUntil([&] { return snack() == QLatin1String("Removed 3 links"); })) << snack().toStdString();
  EXPECT_EQ(bodies("PUT", issuePath("F")).front().dump(),
            R"({"set":{},"remove":{"dependencyLineItems":[{"id":"E"},{"id":"G"},{"id":"H"}]}})");
  settle();
  // D lost its one link and F its three, so no arrow may remain.
  EXPECT_TRUE(model()->edges().isEmpty());

  // A held press opens the menu too; "Open details" pushes the issue's route.
  mouse(QEvent::MouseButtonPress, barPoint("E", BarSpot::middle), Qt::LeftButton, Qt::LeftButton);
  // Restarting the timer with 0 makes it fire on the next pass of the event loop and spares the
  // test the full holding time. The press comes first, as the menu is for the bar being held.
  chart()->longPressTimer()->start(0);
  ASSERT_TRUE(waitUntil([&] { return chart()->contextMenu() != nullptr; }));
  mouse(QEvent::MouseButtonRelease, barPoint("E", BarSpot::middle), Qt::LeftButton, Qt::NoButton);
  menuAction(chart()->contextMenu(), "Open details")->trigger();
  EXPECT_EQ(navigation_.moves, (QStringList{"/projects/p1/issues/E"}));
}

// After a live switch between light and dark, both ways, the toolbar's link glyph and the search
// field's glyph are those of a tab opened in the new theme.
TEST_F(GanttTabTest, GlyphsFollowALiveThemeSwitch) {
  putIssue("p1", "strip", {{"name", "Strip old tiles"}, {"timeStart", dayAt(-2)}, {"timeEnd", dayAt(0)}});
  const auto glyphs = [&] {
    auto* search = tab_->findChild<QLineEdit*>(QStringLiteral("task_search"));
    EXPECT_TRUE(search && !search->actions().isEmpty());
    QList<QImage> pictures{tab_->body()->toolbar()->linkButton()->icon().pixmap(18, 18).toImage()};
    // EXPECT_TRUE above does not stop the test, so the missing field or action is guarded against
    // here as well.
    if (search && !search->actions().isEmpty()) pictures << search->actions().front()->icon().pixmap(16, 16).toImage();
    return pictures;
  };
  for (const auto& [from, to] : {std::pair{brenk::Brightness::light, brenk::Brightness::dark},
                                 std::pair{brenk::Brightness::dark, brenk::Brightness::light}}) {
    vortatest::applyTheme(from);
    open();
    const QList<QImage> before = glyphs();
    vortatest::applyTheme(to);
    // Lets queued change events reach the widgets before their icons are read.
    QApplication::processEvents();
    const QList<QImage> switched = glyphs();
    // The second tab is built entirely under the new theme and serves as the reference for the
    // switched one.
    delete tab_;
    open();
    const QList<QImage> fresh = glyphs();
    // Shows that the theme really changes the pictures; otherwise the comparison with the fresh
    // tab would prove nothing.
    EXPECT_NE(switched, before) << vortatest::brightnessName(to);
    EXPECT_EQ(switched, fresh) << vortatest::brightnessName(to);
    delete tab_;
  }
  // The theme belongs to the whole application, so it is set back for the tests that follow.
  vortatest::applyTheme(brenk::Brightness::light);
}

// The chart with arrows, today's line and the link-mode banner, light and dark.
TEST_F(GanttTabTest, Screenshots) {
  // The issues cover several types and statuses, one with just a due date and one without dates.
  // Links run from strip to frame and from frame to both bug and tiles, which makes the three
  // edges expected below.
  putIssue("p1", "epic", {{"name", "Roof replacement"}, {"lineItemType", "EPIC"}, {"status", "IN_PROGRESS"},
                          {"timeStart", dayAt(-3)}, {"timeEnd", dayAt(9)}});
  putIssue("p1", "strip", {{"name", "Strip old tiles"}, {"status", "APPROVED"}, {"timeStart", dayAt(-2)}, {"timeEnd", dayAt(0)}});
  putIssue("p1", "frame", {{"name", "Repair the frame"}, {"status", "IN_PROGRESS"}, {"timeStart", dayAt(1)},
                           {"timeEnd", dayAt(3)}, {"dependencyLineItems", Json::array({{{"id", "strip"}}})}});
  putIssue("p1", "bug", {{"name", "Leak over the porch"}, {"lineItemType", "BUG"}, {"status", "QUEUED"},
                         {"timeStart", dayAt(2)}, {"timeEnd", dayAt(4)}, {"dependencyLineItems", Json::array({{{"id", "frame"}}})}});
  putIssue("p1", "tiles", {{"name", "Lay new tiles"}, {"status", "BACKLOG"}, {"timeStart", dayAt(3)}, {"timeEnd", dayAt(7)},
                           {"dependencyLineItems", Json::array({{{"id", "frame"}}})}});
  putIssue("p1", "gutters", {{"name", "Gutters"}, {"status", "UNDER_REVIEW"}, {"timeEnd", dayAt(8)}});
  putIssue("p1", "undated", {{"name", "Pick a colour"}});
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    open();
    QTest::mouseClick(tab_->body()->toolbar()->linkButton(), Qt::LeftButton);
    // Choosing a source puts the banner into its second step, asking for the target, before the
    // picture is taken.
    tap("frame");
    vortatest::saveShot(window_.get(), QStringLiteral("gantt_tab_") + vortatest::brightnessName(brightness));
    EXPECT_EQ(model()->edges().size(), 3);
    delete tab_;
  }
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
