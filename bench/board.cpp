// The board over 1,000 generated leaf cards spread over the six status columns (with 20 epics
// over them), drawn offscreen into a 1600 × 1000 image: the time from handing the issues to the
// board to its first paint, and the repaint of a column that takes a dragged card hovering over
// it (with the whole frame's repaint beside it). The baseline of the same run paints 1,000 plain rectangles with one line of text each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "brenk_common/providers/provider_container.h"
#include "vorta/models/board_column_model.h"
#include "vorta/widgets/board_body.h"
#include "vorta/widgets/board_column_view.h"
#include "vorta/widgets/issue_tree_view.h"

namespace {

using brenk::LineItem;
using brenk::ProcessingStatus;
using namespace vorta;

constexpr int kCards = 1000;
constexpr QSize kFrame(1600, 1000);

const IssueRecords& boardIssues() {
  static const IssueRecords issues = [] {
    const ProcessingStatus statuses[] = {ProcessingStatus::backlog,    ProcessingStatus::todayActive,
                                         ProcessingStatus::inProgress, ProcessingStatus::underReview,
                                         ProcessingStatus::approved,   ProcessingStatus::errored};
    QList<std::shared_ptr<brenk::User>> people;
    for (int u = 0; u < 12; ++u) {
      auto user = std::make_shared<brenk::User>(QStringLiteral("user-%1").arg(u));
      user->firstName = QStringLiteral("First%1").arg(u);
      user->lastName = QStringLiteral("Last%1").arg(u);
      people << user;
    }
    IssueRecords out;
    for (int e = 0; e < 20; ++e) {
      auto epic = std::make_shared<LineItem>(QStringLiteral("epic-%1").arg(e));
      epic->name = QStringLiteral("Epic %1").arg(e);
      epic->lineItemType = QStringLiteral("EPIC");
      out << epic;
    }
    const auto base = brenk::DateTime::fromParts(2031, 1, 1);
    for (int i = 0; i < kCards; ++i) {
      auto issue = std::make_shared<LineItem>(QStringLiteral("card-%1").arg(i));
      issue->name = QStringLiteral("Replace the damaged gutter section %1 on the north side").arg(i);
      issue->lineItemType = i % 5 == 0 ? QStringLiteral("BUG") : QStringLiteral("TASK");
      issue->status = statuses[i % 6];
      issue->assignedUser = {people[i % 12]};
      if (i % 3 == 0) issue->assignedUser << people[(i + 5) % 12];
      if (i % 2 == 0) issue->timeEnd = base.addSeconds(static_cast<qint64>(i % 40) * 86400);
      issue->parentLineItem = std::make_shared<LineItem>(QStringLiteral("epic-%1").arg(i % 20));
      out << issue;
    }
    return out;
  }();
  return issues;
}

double plainRectanglesNs = 0;

void BM_PlainRectanglesWithText(benchmark::State& state) {
  QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
  const IssueRecords& issues = boardIssues();
  // One unmeasured frame first, so the loading of fonts and glyphs counts in neither path.
  const auto paintPlain = [&] {
    frame.fill(Qt::white);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QList<int> y(6, 60);
    for (int i = 0; i < kCards; ++i) {
      const int c = i % 6;
      const QRect box(16 + c * 292, y[c], 264, 96);
      p.fillRect(box, QColor(240, 240, 244));
      p.drawText(box.adjusted(12, 10, -10, 0), Qt::AlignLeft | Qt::AlignTop, *issues[20 + i]->name);
      y[c] += 100;
    }
  };
  paintPlain();
  QElapsedTimer timer;
  qint64 total = 0;
  for (auto _ : state) {
    timer.start();
    paintPlain();
    total += timer.nsecsElapsed();
  }
  plainRectanglesNs = static_cast<double>(total) / state.iterations();
  state.counters["baseline_ms"] = plainRectanglesNs / 1e6;
}
BENCHMARK(BM_PlainRectanglesWithText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BoardBuildAndFirstPaint(benchmark::State& state) {
  brenk::ProviderContainer container;
  QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
  {
    // A small board first, unmeasured: the process's first use of the icon font and of the
    // card fonts' weights is not the board's cost.
    BoardBody warm(TaskViewEnv{&container, {}}, QStringLiteral("p1"), boardIssues().mid(0, 40), nullptr);
    warm.resize(kFrame);
    warm.render(&frame);
  }
  QElapsedTimer timer;
  qint64 total = 0;
  qint64 buildNs = 0;
  for (auto _ : state) {
    timer.start();
    BoardBody body(TaskViewEnv{&container, {}}, QStringLiteral("p1"), boardIssues(), nullptr);
    body.resize(kFrame);
    buildNs = timer.nsecsElapsed();
    body.render(&frame);
    total += timer.nsecsElapsed();
  }
  const double ns = static_cast<double>(total) / state.iterations();
  state.counters["build_and_first_paint_ms"] = ns / 1e6;
  state.counters["of_which_build_ms"] = static_cast<double>(buildNs) / 1e6;
  if (plainRectanglesNs > 0) state.counters["ratio_to_baseline"] = ns / plainRectanglesNs;
}
BENCHMARK(BM_BoardBuildAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BoardRepaintDuringDragHover(benchmark::State& state) {
  brenk::ProviderContainer container;
  QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
  BoardBody body(TaskViewEnv{&container, {}}, QStringLiteral("p1"), boardIssues(), nullptr);
  body.resize(kFrame);
  body.render(&frame);
  // Card 0 (Backlog) lifted and held over "Review".
  body.column(QStringLiteral("Backlog"))->model()->setDraggedId(QStringLiteral("card-0"));
  QMimeData mime;
  mime.setData(QString::fromLatin1(kIssueMimeType), QByteArray("card-0"));
  QDragEnterEvent enter(QPoint(40, 60), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  BoardColumnView* review = body.column(QStringLiteral("Review"));
  QApplication::sendEvent(review, &enter);
  // The tint fades in before the measured repaints.
  QElapsedTimer fade;
  fade.start();
  while (review->hoverLevel() < 1.0 && fade.elapsed() < 2000) QApplication::processEvents();
  // What the hover repaints is the tinted column; the whole frame is measured beside it.
  QImage columnFrame(review->size(), QImage::Format_ARGB32_Premultiplied);
  QElapsedTimer timer;
  qint64 total = 0;
  qint64 fullFrame = 0;
  for (auto _ : state) {
    timer.start();
    review->render(&columnFrame);
    total += timer.nsecsElapsed();
    timer.start();
    body.render(&frame);
    fullFrame += timer.nsecsElapsed();
  }
  const double ns = static_cast<double>(total) / state.iterations();
  state.counters["drag_hover_repaint_ms"] = ns / 1e6;
  state.counters["full_frame_repaint_ms"] = static_cast<double>(fullFrame) / state.iterations() / 1e6;
  if (plainRectanglesNs > 0) state.counters["ratio_to_baseline"] = ns / plainRectanglesNs;
}
BENCHMARK(BM_BoardRepaintDuringDragHover)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
