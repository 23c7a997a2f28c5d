// The line-item editor over a scope of 5,000 items (groups three levels deep, mixed leaves):
// reading the tree reply into the shown rows, the warnings filter and a one-word search, and
// scrolling from top to bottom in 100 steps with every frame painted at 1200 × 800, beside a
// plain QTreeView over the same rows in the same viewport. Frame times are the counters
// median_frame_ms, p95_frame_ms and worst_frame_ms (wall), worst_frame_cpu_ms (the thread's own CPU time, which
// a loaded machine's waits for a core leave out) and worst_frame_step; the editor's
// ratio_to_plain is its median frame beside the plain view's, measured first in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

#include "bench/support/thread_cpu_clock.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/services/providers/line_items_provider.h"

namespace {

using brenk::Json;
using namespace kestrova::lineitems;

constexpr int kItems = 5000;
constexpr int kSteps = 100;
const QSize kViewport(1200, 800);

const Json& treeReply() {
  static const Json reply = [] {
    const char* types[] = {"MATERIAL", "LABOUR", "EQUIPMENT", "SUBCONTRACT", "SOQ", "OVERHEAD", "SITESERVICE"};
    Json all = Json::array();
    int made = 0;
    const auto add = [&](Json item) {
      item["id"] = "li-" + std::to_string(made++);
      all.push_back(std::move(item));
      return all.back()["id"].get<std::string>();
    };
    std::vector<std::string> leavesParents;
    for (int a = 0; a < 10; ++a) {
      const std::string top = add({{"name", "Area " + std::to_string(a)}, {"lineItemType", "GROUP"}, {"orderKey", a}});
      for (int b = 0; b < 5; ++b) {
        const std::string mid = add({{"name", "Trade " + std::to_string(b)}, {"lineItemType", "GROUP"},
                                     {"parentLineItem", {{"id", top}}}, {"orderKey", b}});
        for (int c = 0; c < 4; ++c) {
          leavesParents.push_back(add({{"name", "Task group " + std::to_string(c)}, {"lineItemType", "GROUP"},
                                       {"parentLineItem", {{"id", mid}}}, {"orderKey", c}}));
        }
      }
    }
    for (int i = 0; made < kItems; ++i) {
      Json leaf{{"name", "Line item " + std::to_string(i)},
                {"lineItemType", types[i % 7]},
                {"quantity", 1 + i % 9},
                {"unit", i % 3 ? "m" : "each"},
                {"unitPrice", 10.0 + i % 50},
                {"margin", (i % 5) * 0.05},
                {"cost", (10.0 + i % 50) * (1 + i % 9)},
                {"orderKey", i}};
      if (i % 4 == 0) leaf["description"] = "Supply and fix, including fixings and waste allowance " + std::to_string(i);
      if (i % 37 == 0) leaf["warningMessage"] = "Quantity not confirmed";
      if (i % 5 == 0) leaf["confidenceScore"] = 0.4 + (i % 6) * 0.1;
      if (i % 6 == 0) {
        leaf["citations"] = Json::array({Json{{"id", "c" + std::to_string(i)}, {"fileName", "Plan.pdf"}, {"fileId", "f"}, {"pageNumber", 1 + i % 20}}});
      }
      if (i % 10 != 9) leaf["parentLineItem"] = Json{{"id", leavesParents[i % leavesParents.size()]}};
      add(std::move(leaf));
    }
    return Json{{"allItems", all}, {"headerGroups", Json::array()}, {"totalCount", kItems}, {"totalCost", 0.0},
                {"totalCostBeforeMargin", 0.0}};
  }();
  return reply;
}

QList<LineItemPtr> scope() { return kestrova::LineItemsGroupedData::fromTreeApiResponse(treeReply()).allItems; }

void BuildFromTreeReply(benchmark::State& state) {
  for (auto _ : state) {
    LineItemRowsModel model;
    model.setItems(scope());
    benchmark::DoNotOptimize(model.rows().size());
  }
}
BENCHMARK(BuildFromTreeReply)->Unit(benchmark::kMillisecond);

void FilterWarningsOnly(benchmark::State& state) {
  LineItemRowsModel model;
  model.setItems(scope());
  bool on = false;
  for (auto _ : state) {
    on = !on;
    model.setFilter({on, QString()});
    benchmark::DoNotOptimize(model.rows().size());
  }
}
BENCHMARK(FilterWarningsOnly)->Unit(benchmark::kMillisecond);

void FilterOneSearchWord(benchmark::State& state) {
  LineItemRowsModel model;
  model.setItems(scope());
  int n = 0;
  for (auto _ : state) {
    model.setFilter({false, (++n % 2) ? QStringLiteral("fixings") : QStringLiteral("item 12")});
    benchmark::DoNotOptimize(model.rows().size());
  }
}
BENCHMARK(FilterOneSearchWord)->Unit(benchmark::kMillisecond);

struct ScrollFrames {
  std::vector<double> wallMs;
  std::vector<double> cpuMs;
};

// One frame: the scroll to `step` and the viewport painted (a function of its own, for
// `valgrind --tool=callgrind --toggle-collect='*paintScrollStep*'`).
[[gnu::noinline]] void paintScrollStep(QAbstractScrollArea& view, QImage& frame, int step) {
  QScrollBar* bar = view.verticalScrollBar();
  bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * step / kSteps));
  view.viewport()->render(&frame);
}

// Scrolls `view` top to bottom in kSteps, painting its viewport each time; the frame times.
ScrollFrames scrollFrames(QAbstractScrollArea& view) {
  QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);  // the screen's memory is there before the scroll: its first touch is not timed
  ScrollFrames frames;
  for (int step = 0; step <= kSteps; ++step) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    paintScrollStep(view, frame, step);
    frames.cpuMs.push_back(threadCpuMs() - cpuStart);
    frames.wallMs.push_back(timer.nsecsElapsed() / 1e6);
  }
  return frames;
}

void reportFrames(benchmark::State& state, const ScrollFrames& frames) {
  std::vector<double> times = frames.wallMs;
  std::sort(times.begin(), times.end());
  state.counters["median_frame_ms"] = times[times.size() / 2];
  state.counters["p95_frame_ms"] = times[times.size() * 95 / 100];
  state.counters["worst_frame_ms"] = times.back();
  const auto worstCpu = std::max_element(frames.cpuMs.begin(), frames.cpuMs.end());
  state.counters["worst_frame_cpu_ms"] = *worstCpu;
  state.counters["worst_frame_step"] = static_cast<double>(worstCpu - frames.cpuMs.begin());
  state.counters["frames"] = static_cast<double>(times.size());
}

double plainMedianFrameMs = 0;  // the floor, measured first in the same run

void ScrollPlainTreeViewFrames(benchmark::State& state) {
  LineItemRowsModel model;
  model.setItems(scope());
  for (int level = 0; level < 4; ++level) model.expandOneLevel();
  QTreeView view;
  view.setModel(&model);
  view.setUniformRowHeights(false);
  view.resize(kViewport);
  view.show();
  QCoreApplication::processEvents();
  ScrollFrames frames;
  for (auto _ : state) frames = scrollFrames(view);
  state.counters["rows"] = static_cast<double>(model.rows().size());
  reportFrames(state, frames);
  plainMedianFrameMs = state.counters["median_frame_ms"];
}
BENCHMARK(ScrollPlainTreeViewFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void ScrollEditorFrames(benchmark::State& state) {
  brenk::ProviderContainer container;
  HierarchicalLineItemsListOptions options;
  options.taxRate = 0.1;
  options.onEdit = [](LineItemPtr) {};
  options.onDelete = [](LineItemPtr) {};
  HierarchicalLineItemsList list(container, options);
  list.setItems(scope());
  for (int level = 0; level < 4; ++level) list.expandOneLevel();
  list.resize(kViewport.width(), kViewport.height() + 120);
  list.show();
  QCoreApplication::processEvents();
  LineItemTreeView* tree = list.treeView();
  tree->resize(kViewport);
  ScrollFrames frames;
  for (auto _ : state) frames = scrollFrames(*tree);
  state.counters["rows"] = static_cast<double>(list.model()->rows().size());
  reportFrames(state, frames);
  if (plainMedianFrameMs > 0) state.counters["ratio_to_plain"] = state.counters["median_frame_ms"] / plainMedianFrameMs;
}
BENCHMARK(ScrollEditorFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
