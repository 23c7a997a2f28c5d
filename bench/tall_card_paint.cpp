// One frame of a card far taller than the view, painted while the page scrolls (a settings page of
// open rate-book editors is one card tens of thousands of pixels tall), against the same frame of
// a card as tall as the view, measured first in the same run: ratio_to_view_card.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QRegion>
#include <algorithm>

#include "bench/support/loop_timer.h"
#include "brenk_common/widgets/app_card.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kView = 800;

double viewCardMs = 0;  // the floor

double paintFrames(benchmark::State& state, int cardHeight) {
  brenk::AppCard card;
  card.resize(kWidth, cardHeight);
  card.ensurePolished();
  QImage frame(kWidth, kView, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  LoopTimer loop;
  for (auto _ : state) {
    const int top = (step++ * 97) % (cardHeight - kView + 1);
    frame.fill(Qt::white);
    card.render(&frame, QPoint(), QRegion(0, top, kWidth, kView));
  }
  return loop.msPerIteration(state);
}

void ViewHighCardFrame(benchmark::State& state) {
  viewCardMs = paintFrames(state, kView);
  state.counters["frame_ms"] = viewCardMs;
}
BENCHMARK(ViewHighCardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void PageTallCardFrame(benchmark::State& state) {
  const double ms = paintFrames(state, 22000);
  state.counters["frame_ms"] = ms;
  if (viewCardMs > 0) state.counters["ratio_to_view_card"] = ms / viewCardMs;
}
BENCHMARK(PageTallCardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
