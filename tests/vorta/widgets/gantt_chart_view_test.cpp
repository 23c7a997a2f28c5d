/*
 * Drives a real chart view over a real rows model and checks where bars are, what a point hits,
 * which cursor shows and what is painted. The fixture gives the model two issues, then shows the
 * view on it, so a test can change the model and read the result from the view's geometry or from
 * a grabbed image. Points are written in chart coordinates and go through toViewport first,
 * because hit testing, mouse events and grabbed pixels work in viewport coordinates, which move
 * with scrolling.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/models/gantt_rows_model.h"
#include "vorta/widgets/gantt_chart_view.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/vorta_colors.h"

using namespace vorta;

namespace {

// Either end may be absent: a bar with just a start is drawn one day wide, and one with just an
// end is placed by that end. The name stays unset, which the "Unnamed task" check relies on.
gantt::Issue chartIssue(const char* id, std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> end) {
  auto issue = std::make_shared<brenk::LineItem>(QString::fromLatin1(id));
  issue->timeStart = start;
  issue->timeEnd = end;
  return issue;
}

class GanttChartViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = brenk::DateTime::fromParts(2026, 3, 10, 12);
    // In Fatal mode a broken model signal or index aborts the run at the change that caused it, so
    // each later setIssues or relayout is also a check of the model's own protocol.
    tester_ = std::make_unique<QAbstractItemModelTester>(&model_, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A three-day bar from the window's third day, and a one-day bar.
    issues_ = {chartIssue("long", now_, now_.addSeconds(2 * 86400)), chartIssue("short", now_.addSeconds(86400), std::nullopt)};
    model_.setIssues(issues_, true, gantt::localDay(now_), now_);
    view_ = std::make_unique<GanttChartView>(&model_, GanttChartView::Actions{});
    view_->resize(800, 300);
    view_->show();
    // The view must be shown and laid out before a test reads viewport sizes, scroll ranges or hit
    // zones.
    QApplication::processEvents();
  }
  // Takes a chart x and a row. The 18 pixels reach from the row's top edge into its bar, whereas a
  // y of 2 in row 0 is still above the bar.
  QPoint at(int row, double x) { return view_->toViewport(QPointF(x, row * gantt::kRowHeight + 18)); }
  // Sends the move straight to the viewport, so the handler has run and the cursor is set when
  // this returns. No button is held, which makes it a hover and not a drag.
  void hover(QPoint point) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(view_->viewport()->mapToGlobal(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &move);
  }

  brenk::DateTime now_;
  // Declared before the tester and the view, which both hold a pointer to it. Members are
  // destroyed in reverse order, so the model outlives them.
  GanttRowsModel model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
  gantt::Issues issues_;
  std::unique_ptr<GanttChartView> view_;
};

TEST_F(GanttChartViewTest, HandlesBarAndLinkModeHaveTheirZonesAndCursors) {
  using Zone = GanttChartView::Zone;
  struct Case {
    double x;
    Zone zone;
    Qt::CursorShape cursor;
  };
  // The long bar spans x 72..180.
  const Case cases[] = {{73, Zone::startHandle, Qt::SizeHorCursor}, {79, Zone::startHandle, Qt::SizeHorCursor},
                        {81, Zone::bar, Qt::SizeAllCursor},        {171, Zone::bar, Qt::SizeAllCursor},
                        {173, Zone::endHandle, Qt::SizeHorCursor}, {179, Zone::endHandle, Qt::SizeHorCursor}};
  for (const Case& c : cases) {
    EXPECT_EQ(view_->hitAt(at(0, c.x)).second, c.zone) << c.x;
    hover(at(0, c.x));
    EXPECT_EQ(view_->viewport()->cursor().shape(), c.cursor) << c.x;
  }
  EXPECT_EQ(view_->hitAt(at(0, 200)).second, Zone::none);
  EXPECT_EQ(view_->hitAt(view_->toViewport(QPointF(100, 2))).second, Zone::none) << "above the bar";
  // The fixture has rows 0 and 1, so row 2 is empty space and the hit carries no row index.
  EXPECT_EQ(view_->hitAt(at(2, 100)).first, -1) << "below the rows";

  view_->setLinkMode(true);
  EXPECT_EQ(view_->hitAt(at(0, 73)).second, Zone::bar) << "no handles in link mode";
  hover(at(0, 73));
  EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::PointingHandCursor);

  // Saving is marked while link mode is still on, so the hover after leaving link mode is the
  // first to meet a saving bar in normal mode.
  model_.setSaving(QStringLiteral("long"), true);
  view_->setLinkMode(false);
  hover(at(0, 100));
  EXPECT_NE(view_->viewport()->cursor().shape(), Qt::SizeAllCursor) << "a saving bar does not move";
}

TEST_F(GanttChartViewTest, RowsModelKeepsOffsetsAndSavingAcrossNewLists) {
  // The second number moves the start edge alone: left goes from 72 to 82, and width shrinks from
  // 108 to 98 because the right edge stays at 180.
  model_.setOffsets(QStringLiteral("long"), {0, 10, 0});
  model_.setSaving(QStringLiteral("short"), true);
  EXPECT_EQ(model_.drawnBar(model_.rowOf("long")).left(), 82);
  EXPECT_EQ(model_.drawnBar(model_.rowOf("long")).width(), 98);
  // A start edge dragged far right keeps one day of width.
  model_.setOffsets(QStringLiteral("long"), {0, 500, 0});
  EXPECT_EQ(model_.drawnBar(model_.rowOf("long")).width(), gantt::kDayWidth);
  // A newer list of the same issues keeps the row state by id, in the new row order.
  gantt::Issues newer{chartIssue("short", now_.addSeconds(-86400), std::nullopt), chartIssue("long", now_, std::nullopt)};
  model_.setIssues(newer, true, gantt::localDay(now_), now_);
  EXPECT_EQ(model_.rowOf("short"), 0);
  EXPECT_TRUE(model_.isSaving("short"));
  EXPECT_EQ(model_.data(model_.index(0), GanttRowsModel::SavingRole).toBool(), true);
  EXPECT_EQ(model_.data(model_.index(1), Qt::DisplayRole).toString(), QStringLiteral("Unnamed task"));
  // The 500 set before the new list is still in force, so this also shows that empty offsets clear
  // state that was carried over.
  model_.setOffsets(QStringLiteral("long"), {});
  EXPECT_TRUE(model_.offsets("long").isZero());
  // A date changed in memory shows once the rows are laid out again.
  newer[1]->timeEnd = now_.addSeconds(3 * 86400);
  model_.relayout(gantt::localDay(now_), now_);
  EXPECT_EQ(model_.bars()[1].width, 4 * gantt::kDayWidth);
}

TEST_F(GanttChartViewTest, AWindowOfThousandsOfDaysScrollsToItsEnd) {
  // One issue decades away: the chart is as wide as its days, and its far end paints.
  issues_.append(chartIssue("far", std::nullopt, now_.addSeconds(40LL * 365 * 86400)));
  model_.setIssues(issues_, true, gantt::localDay(now_), now_);
  ASSERT_GT(model_.window().dayCount(), 14000);
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), model_.window().width() - view_->viewport()->width());
  view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->maximum());
  const QImage frame = view_->viewport()->grab().toImage();
  const int row = model_.rowOf("far");
  const QPoint middle = view_->toViewport(model_.drawnBar(row).center());
  // Without this check a point outside the image would give an invalid colour, and the comparison
  // below could pass without any bar in view.
  ASSERT_TRUE(frame.rect().contains(middle));
  // The second point is half a day left of the bar and near the top of the chart, so it shows
  // background.
  EXPECT_NE(frame.pixelColor(middle), frame.pixelColor(view_->toViewport(QPointF(model_.drawnBar(row).left() - 18, 2))))
      << "the far bar is painted";
}

TEST_F(GanttChartViewTest, BarNamesReadOnTheirBarsInLightAndDark) {
  // Puts the light theme back when the test body ends, so later tests do not start in dark.
  struct BackToLight {
    ~BackToLight() { vortatest::applyTheme(brenk::Brightness::light); }
  } backToLight;
  const QStringList types{"TASK", "EPIC", "SPRINT", "STORY", "BUG", "FEATURE"};
  gantt::Issues typed;
  for (const QString& type : types) {
    // Clear of the line at today, whose colour is not the name's.
    gantt::Issue issue = chartIssue(qPrintable(type), now_.addSeconds(2 * 86400), now_.addSeconds(6 * 86400));
    issue->lineItemType = type;
    issue->name = QStringLiteral("Scaffold the north face");
    typed.append(issue);
  }
  model_.setIssues(typed, true, gantt::localDay(now_), now_);
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    view_->viewport()->update();
    const QImage shot = view_->viewport()->grab().toImage();
    vortatest::saveShot(view_.get(), QStringLiteral("gantt_bar_names_%1").arg(vortatest::brightnessName(brightness)));
    const brenk::ColorScheme& scheme = brenk::themeFor(view_.get()).colorScheme;
    const qreal ratio = shot.devicePixelRatio();
    // Row numbers index the type list directly. That needs the model to keep list order for issues
    // with equal dates, as these have.
    for (int row = 0; row < types.size(); ++row) {
      const QColor color = withAlpha255(IssueTypeStyle::colorFor(types[row]), 217);
      // The bar's fill is translucent, and a contrast ratio needs an opaque colour, so it is
      // blended over the surface first.
      const QColor fill = brenk::theme::blendOver(withAlpha255(color, 60), scheme.surface);
      // The name's strongest pixel against the bar under it.
      const QRectF bar = model_.drawnBar(row);
      // The sampled area is inset from the sides and starts under the status strip, so neither the
      // bar's edge nor the strip can pass for text.
      const QPoint from = view_->toViewport(QPointF(bar.left() + 6, bar.top() + gantt::kStatusStripHeight + 2));
      const QPoint to = view_->toViewport(QPointF(bar.right() - 6, bar.top() + gantt::kBarHeight - 2));
      // 1 is the ratio of two equal colours, so a bar with no readable name stays there and fails.
      // The strongest pixel counts because antialiasing leaves most glyph edges paler than the
      // ink.
      double strongest = 1;
      for (int y = from.y(); y < to.y(); ++y) {
        for (int x = from.x(); x < to.x(); ++x) {
          // The grabbed image is in device pixels: at a ratio of 2, logical point (100, 10) is
          // read at (200, 20).
          strongest = std::max(strongest, brenk::theme::contrastRatio(shot.pixelColor(QPoint(x, y) * ratio), fill));
        }
      }
      // 4.5 is the WCAG AA minimum for text of normal size.
      EXPECT_GE(strongest, 4.5) << types[row].toStdString() << " in " << vortatest::brightnessName(brightness);
    }
  }
}

}  // namespace
