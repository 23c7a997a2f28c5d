// The Gantt chart over 2,000 generated tasks dated over 180 days with 300 dependencies, drawn
// offscreen into a 1600 × 1000 image: the layout (rows, window, bar geometry, arrows), a full
// paint of the visible area and a paint during a bar drag, each beside the floor of the same
// run, 2,000 plain filled rectangles of the bars' sizes painted with QPainter (counter
// ratio_to_plain_rects). The same paint over a window of about 11,000 days (one task dated
// thirty years on) shows that the window's length costs nothing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <memory>

#include "bench/support/loop_timer.h"
#include "brenk_common/models/line_item.h"
#include "vorta/models/gantt_rows_model.h"
#include "vorta/widgets/gantt_chart_view.h"

namespace {

using namespace vorta;

constexpr int kGanttTasks = 2000;
constexpr int kGanttLinks = 300;
constexpr int kFrameWidth = 1600;
constexpr int kFrameHeight = 1000;

const brenk::DateTime& ganttBenchNow() {
  static const brenk::DateTime now = brenk::DateTime::fromParts(2031, 3, 1, 12);
  return now;
}

gantt::Issues generatedTasks(bool farAway) {
  gantt::Issues out;
  out.reserve(kGanttTasks);
  const brenk::DateTime base = ganttBenchNow().addSeconds(-90LL * 86400);
  const char* types[] = {"TASK", "BUG", "STORY", "FEATURE", "EPIC"};
  for (int i = 0; i < kGanttTasks; ++i) {
    auto issue = std::make_shared<brenk::LineItem>(QStringLiteral("task-%1").arg(i));
    issue->name = QStringLiteral("Generated task %1 for the roof and gutters").arg(i);
    issue->lineItemType = QString::fromLatin1(types[i % 5]);
    issue->status = static_cast<brenk::ProcessingStatus>((i * 7) % 21);
    const int startDay = (i * 7919) % 170;
    issue->timeStart = base.addSeconds(static_cast<qint64>(startDay) * 86400 + (i % 8) * 3600);
    issue->timeEnd = issue->timeStart->addSeconds(static_cast<qint64>(1 + i % 10) * 86400);
    out.append(issue);
  }
  // 300 links, each to an earlier task near it in the list.
  for (int k = 0; k < kGanttLinks; ++k) {
    const int target = 20 + (k * 6151) % (kGanttTasks - 20);
    out[target]->dependencyLineItems.append(out[target - 1 - k % 19]);
  }
  if (farAway) out[kGanttTasks - 1]->timeEnd = ganttBenchNow().addSeconds(30LL * 365 * 86400);
  return out;
}

double plainRectsMs = 0;

void reportRatio(benchmark::State& state, const char* counter, double ms) {
  state.counters[counter] = ms;
  if (plainRectsMs > 0) state.counters["ratio_to_plain_rects"] = ms / plainRectsMs;
}

void BM_GanttPlainRects(benchmark::State& state) {
  GanttRowsModel model;
  model.setIssues(generatedTasks(false), true, gantt::localDay(ganttBenchNow()), ganttBenchNow());
  QImage frame(kFrameWidth, kFrameHeight, QImage::Format_ARGB32_Premultiplied);
  LoopTimer timer;
  for (auto _ : state) {
    QPainter p(&frame);
    p.fillRect(frame.rect(), Qt::white);
    for (int row = 0; row < model.rows().size(); ++row) p.fillRect(model.drawnBar(row), QColor(37, 99, 235, 60));
  }
  plainRectsMs = timer.msPerIteration(state);
  state.counters["plain_rects_ms"] = plainRectsMs;
}
BENCHMARK(BM_GanttPlainRects)->Unit(benchmark::kMillisecond);

void BM_GanttLayout(benchmark::State& state) {
  const gantt::Issues tasks = generatedTasks(false);
  GanttRowsModel model;
  LoopTimer timer;
  for (auto _ : state) {
    model.setIssues(tasks, true, gantt::localDay(ganttBenchNow()), ganttBenchNow());
    benchmark::DoNotOptimize(model.edges().size());
  }
  reportRatio(state, "layout_ms", timer.msPerIteration(state));
  state.counters["edges"] = static_cast<double>(model.edges().size());
}
BENCHMARK(BM_GanttLayout)->Unit(benchmark::kMillisecond);

// A chart of the tasks scrolled to the middle of its rows and days.
struct GanttBenchChart {
  explicit GanttBenchChart(bool farAway) : view(&model, {}) {
    model.setIssues(generatedTasks(farAway), true, gantt::localDay(ganttBenchNow()), ganttBenchNow());
    view.resize(kFrameWidth, kFrameHeight);
    view.show();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.horizontalScrollBar()->setValue(farAway ? 60 * gantt::kDayWidth : view.horizontalScrollBar()->maximum() / 2);
  }
  GanttRowsModel model;
  GanttChartView view;
};

void paintFrames(benchmark::State& state, bool farAway, const char* counter) {
  GanttBenchChart chart(farAway);
  QImage frame(kFrameWidth, kFrameHeight, QImage::Format_ARGB32_Premultiplied);
  LoopTimer timer;
  for (auto _ : state) chart.view.render(&frame);
  reportRatio(state, counter, timer.msPerIteration(state));
  state.counters["window_days"] = static_cast<double>(chart.model.window().dayCount());
}

void BM_GanttFullPaint(benchmark::State& state) { paintFrames(state, false, "frame_ms"); }
BENCHMARK(BM_GanttFullPaint)->Unit(benchmark::kMillisecond);

void BM_GanttFullPaintLongWindow(benchmark::State& state) { paintFrames(state, true, "frame_ms"); }
BENCHMARK(BM_GanttFullPaintLongWindow)->Unit(benchmark::kMillisecond);

void BM_GanttDragFrame(benchmark::State& state) {
  GanttBenchChart chart(false);
  QImage frame(kFrameWidth, kFrameHeight, QImage::Format_ARGB32_Premultiplied);
  // The bar in the middle of the view follows the pointer one pixel per frame.
  const int row = static_cast<int>((chart.view.verticalScrollBar()->value() + kFrameHeight / 2) / gantt::kRowHeight);
  const QString id = chart.model.rows().at(row)->id;
  int step = 0;
  LoopTimer timer;
  for (auto _ : state) {
    chart.model.setOffsets(id, {static_cast<double>(++step % 200), 0, 0});
    chart.view.viewport()->render(&frame);
  }
  reportRatio(state, "drag_frame_ms", timer.msPerIteration(state));
}
BENCHMARK(BM_GanttDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
