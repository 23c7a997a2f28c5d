// The chat panel with a long conversation while a reply streams in: how long one streamed diff
// takes to reach the views and be laid out, at 0, 10, 100 and 1,000 bubbles (ratio_to_empty is
// the median beside the empty conversation's, measured first in the same run), and how long a
// frame of the panel takes meanwhile, beside a plain list view of the same texts.
// A frame is what the shown window does for one diff: the update, then the events it posted (the
// layout, and the window's update request, which paints the dirty region into the backing store
// and flushes it). paint_median_ms is the update request alone; painted_share_median is the part
// of the conversation's visible area painted in a frame (1: all of it) and full_repaints the
// frames that painted all of it. ratio_to_update sets the frame beside the update of the
// 1,000-bubble conversation measured before it. The wall figures (median_ms, p95_ms) count the
// time the thread waits while other processes run; cpu_median_ms and cpu_p95_ms are the thread's
// own CPU time per frame, the work itself.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QPaintEvent>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "bench/support/thread_cpu_clock.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/chat/chat_conversation_view.h"
#include "brenk_common/widgets/chat/chat_input_bar.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/theme_manager.h"

namespace {

constexpr int kChatBenchMessages = 1000;
constexpr int kChatBenchDiffs = 2000;
constexpr int kChatBenchReplyWords = 300;  // the diffs of one streamed reply

QString chatBenchText(int i) {
  if (i % 2 == 0) return QStringLiteral("Question %1: what about the east wall?").arg(i);
  return QStringLiteral("## Answer %1\n\nThe wall needs **two** things:\n\n- new render\n- a damp course\n\n"
                        "See [the guide](https://example.com/%1).")
      .arg(i);
}

brenk::GoAgentSessionState chatBenchSession(int messages) {
  brenk::GoAgentSessionState s;
  for (int i = 0; i < messages; ++i) {
    s.messages.append(brenk::ChatMessage{QStringLiteral("m-%1").arg(i), i % 2 == 0 ? "user" : "assistant",
                                         chatBenchText(i), brenk::DateTime::now()});
  }
  s.isConnected = true;
  s.workerConnected = true;
  s.connectionStatus = brenk::SseConnectionStatus::connected;
  s.phase = brenk::GoAgentSessionPhase::ready;
  s.isProcessing = true;
  s.isStreaming = true;
  return s;
}

// The window the panel is shown in; it times its update requests, the paint and flush of what
// changed since the last one.
class ChatBenchWindow : public QWidget {
 public:
  double paintMs = 0;  // since the last take

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);
    QElapsedTimer timer;
    timer.start();
    const bool handled = QWidget::event(event);
    paintMs += timer.nsecsElapsed() / 1e6;
    return handled;
  }
};

// Sums the area painted of one widget (in its own coordinates).
class ChatBenchPaintedArea : public QObject {
 public:
  explicit ChatBenchPaintedArea(QWidget* watched) : watched_(watched) { watched->installEventFilter(this); }
  qint64 pixels = 0;  // since the last take

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == watched_ && event->type() == QEvent::Paint) {
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += static_cast<qint64>(r.width()) * r.height();
    }
    return false;
  }

 private:
  QWidget* watched_;
};

struct ChatBenchPanel {
  brenk::ProviderContainer container;
  std::unique_ptr<ChatBenchWindow> host;
  brenk::FloatingChatPanel* panel = nullptr;
  brenk::GoAgentSessionState state;

  explicit ChatBenchPanel(int messages = kChatBenchMessages) : state(chatBenchSession(messages)) {
    host = std::make_unique<ChatBenchWindow>();
    host->resize(500, 800);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    brenk::FloatingChatPanel::Options options;
    options.availableSize = host->size();
    options.embedded = true;
    panel = new brenk::FloatingChatPanel(container, options, host.get());
    layout->addWidget(panel);
    host->show();
    apply();
    QApplication::processEvents();
  }
  // One diff: the streamed text grows by a word; the message list is the same list.
  void stream(int step) {
    state.streamingMessage += QStringLiteral("word%1 ").arg(step);
    apply();
  }
  void apply() {
    panel->conversation()->refresh(state);
    panel->inputBar()->refresh(state);
  }
};

void chatBenchReport(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
  state.counters["max_ms"] = ms.back();
}

double chatBenchEmptyMedianMs = 0;  // the floor: the same update into an empty conversation
double chatBenchFullMedianMs = 0;   // the frame's floor: one update into 1,000 bubbles

double chatBenchMedian(std::vector<double>& ms) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// One diff reaching the views and the layout pass it asks for (the paint is not counted); a
// function of its own, for `valgrind --tool=callgrind --toggle-collect='*chatBenchUpdate*'`.
[[gnu::noinline]] void chatBenchUpdate(ChatBenchPanel& bench, int step) {
  bench.stream(step);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void StreamDiffIntoConversation(benchmark::State& state) {
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  ChatBenchPanel bench(static_cast<int>(state.range(0)));
  std::vector<double> ms;
  int step = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    timer.start();
    chatBenchUpdate(bench, step++);
    ms.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["bubbles"] = static_cast<double>(bench.panel->conversation()->bubbles().size());
  chatBenchReport(state, ms);
  if (ms.empty()) return;
  const double median = ms[ms.size() / 2];
  if (state.range(0) == 0) chatBenchEmptyMedianMs = median;
  if (state.range(0) == kChatBenchMessages) chatBenchFullMedianMs = median;
  if (chatBenchEmptyMedianMs > 0) state.counters["ratio_to_empty"] = median / chatBenchEmptyMedianMs;
}
BENCHMARK(StreamDiffIntoConversation)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(kChatBenchMessages)
    ->Iterations(kChatBenchReplyWords)
    ->Unit(benchmark::kMicrosecond);

void PanelFrameWhileStreaming(benchmark::State& state) {
  ChatBenchPanel bench;
  QScrollArea* scroll = bench.panel->conversation()->scrollArea();
  ChatBenchPaintedArea painted(scroll->widget());
  std::vector<double> ms;
  std::vector<double> cpuMs;
  std::vector<double> updateMs;
  std::vector<double> paintMs;
  std::vector<double> paintedShare;
  int fullRepaints = 0;
  int step = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    bench.host->paintMs = 0;
    painted.pixels = 0;
    timer.start();
    const double cpuStart = threadCpuMs();
    bench.stream(step++);
    const double update = timer.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    const double frame = timer.nsecsElapsed() / 1e6;
    cpuMs.push_back(threadCpuMs() - cpuStart);
    ms.push_back(frame);
    updateMs.push_back(update);
    paintMs.push_back(bench.host->paintMs);
    const QSize shown = scroll->viewport()->size();
    const double share = static_cast<double>(painted.pixels) / std::max(1, shown.width() * shown.height());
    paintedShare.push_back(share);
    fullRepaints += share >= 0.999 ? 1 : 0;
  }
  state.counters["widgets"] = static_cast<double>(bench.host->findChildren<QWidget*>().size());
  state.counters["update_median_ms"] = chatBenchMedian(updateMs);
  state.counters["paint_median_ms"] = chatBenchMedian(paintMs);
  state.counters["painted_share_median"] = chatBenchMedian(paintedShare);
  state.counters["full_repaints"] = fullRepaints;
  std::sort(cpuMs.begin(), cpuMs.end());
  if (!cpuMs.empty()) {
    state.counters["cpu_median_ms"] = cpuMs[cpuMs.size() / 2];
    state.counters["cpu_p95_ms"] = cpuMs[cpuMs.size() * 95 / 100];
  }
  chatBenchReport(state, ms);
  if (!ms.empty() && chatBenchFullMedianMs > 0) state.counters["ratio_to_update"] = ms[ms.size() / 2] / chatBenchFullMedianMs;
}
BENCHMARK(PanelFrameWhileStreaming)->Iterations(kChatBenchDiffs)->Unit(benchmark::kMillisecond);

void PlainListViewFrameWhileStreaming(benchmark::State& state) {
  QStringList texts;
  for (int i = 0; i < kChatBenchMessages; ++i) texts << chatBenchText(i);
  texts << QString();
  QStringListModel model(texts);
  QListView view;
  view.setModel(&model);
  view.setWordWrap(true);
  view.resize(500, 800);
  view.show();
  view.scrollToBottom();
  QApplication::processEvents();
  std::vector<double> ms;
  QString streaming;
  int step = 0;
  QElapsedTimer timer;
  std::vector<double> cpuMs;
  for (auto _ : state) {
    streaming += QStringLiteral("word%1 ").arg(step++);
    timer.start();
    const double cpuStart = threadCpuMs();
    model.setData(model.index(kChatBenchMessages), streaming);
    QApplication::processEvents();
    cpuMs.push_back(threadCpuMs() - cpuStart);
    ms.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["cpu_median_ms"] = chatBenchMedian(cpuMs);
  chatBenchReport(state, ms);
}
BENCHMARK(PlainListViewFrameWhileStreaming)->Iterations(kChatBenchDiffs)->Unit(benchmark::kMillisecond);

}  // namespace
