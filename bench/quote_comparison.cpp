// The side-by-side bid comparison of a quote request with 2,000 scope items in 200 groups and
// six submitted contractors: building the view for the request and painting its first frame
// at 1,380 × 600, beside a plain grid of labels with the same number of cells (one label per
// cell of every row) built and painted in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"

namespace {

constexpr int kGroups = 200;
constexpr int kLeavesPerGroup = 9;  // 200 groups + 1,800 leaves = 2,000 scope items
constexpr int kContractors = 6;
// Both benches use this size for the widget and for the image it is rendered into, so their frames
// cover the same area.
const QSize kComparisonViewport(1380, 600);

// Built once, on the first call, and then handed out by const reference, so the view and the label
// grid work from the same groups and leaves.
const brenk::QuoteRequest& comparedRequest() {
  static const brenk::QuoteRequest request = [] {
    brenk::QuoteRequest r(QStringLiteral("bench-request"));
    for (int g = 0; g < kGroups; ++g) {
      auto group = std::make_shared<brenk::LineItem>(QStringLiteral("g%1").arg(g));
      group->name = QStringLiteral("Trade package %1").arg(g);
      for (int i = 0; i < kLeavesPerGroup; ++i) {
        auto leaf = std::make_shared<brenk::LineItem>(QStringLiteral("g%1-l%2").arg(g).arg(i));
        leaf->name = QStringLiteral("Supply and install item %1 of package %2").arg(i).arg(g);
        // Gives 1, 2.5, 4, 5.5, 7, 8.5 and 10 for leaves 0 to 6, then starts again at 1 for leaf
        // 7.
        leaf->quantity = 1 + (i % 7) * 1.5;
        leaf->unit = i % 2 ? QStringLiteral("m2") : QStringLiteral("each");
        // Leaves 0, 3 and 6 of each group carry a description, so rows with and without one are
        // mixed.
        if (i % 3 == 0) leaf->description = QStringLiteral("Including fixings, waste allowance and making good");
        group->childLineItems << leaf;
      }
      r.lineItems << group;
    }
    for (int c = 0; c < kContractors; ++c) {
      auto quote = std::make_shared<brenk::ContractorQuote>(QStringLiteral("c%1").arg(c));
      quote->contractorName = QStringLiteral("Contractor %1").arg(c);
      quote->status = c == 0 ? brenk::ContractorQuoteStatus::applied : brenk::ContractorQuoteStatus::submitted;
      // Set apart from the lines below, not summed from them: 100,000 for contractor 0 up to
      // 106,172.5 for contractor 5.
      quote->totalAmount = 100000.0 + c * 1234.5;
      for (const auto& group : r.lineItems) {
        int i = 0;
        for (const auto& leaf : group->childLineItems) {
          // The increment happens even when the leaf is skipped, so the pattern follows the leaf's
          // place in its group. Contractor 0 leaves out leaves 0 and 5, contractor 1 only leaf 4;
          // the gaps move with the contractor.
          if ((i++ + c) % 5 == 0) continue;  // some items left unpriced
          auto line = std::make_shared<brenk::QuoteLine>(leaf->id + QStringLiteral("-") + quote->id);
          // Ties the bid to its scope item by the leaf's own id, such as g3-l4; the line's id adds
          // the contractor, as in g3-l4-c2.
          line->sourceLineItemId = leaf->id;
          // Here i is already one past the leaf's index. For contractor 0 and leaf 1 it is 2,
          // which gives 10 + 14 % 40 = 24; prices stay between 10 and 49.
          line->unitPrice = 10.0 + (i * 7 + c * 3) % 40;
          // Only contractors 1, 3 and 5 state a quantity of their own, equal to the leaf's; for
          // the others the field is left as constructed.
          if (c % 2) line->quantity = *leaf->quantity;
          quote->quoteLines << line;
        }
      }
      r.contractorQuotes << quote;
    }
    return r;
  }();
  return request;
}

int comparedRows() { return kGroups * (1 + kLeavesPerGroup); }

void BuildAndPaintComparison(benchmark::State& state) {
  brenk::ProviderContainer container;
  QImage frame(kComparisonViewport, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // The view is made inside the loop and destroyed at the end of each pass, so no pass reuses
    // widgets from the one before.
    kestrova::QuoteComparisonView view(container, comparedRequest(), brenk::Assessment(QStringLiteral("a")));
    view.resize(kComparisonViewport);
    view.show();
    QCoreApplication::processEvents();
    view.render(&frame);
    benchmark::DoNotOptimize(view.table()->rows().size());
  }
  state.counters["rows"] = comparedRows();
  // One name column and six contractor columns: 2,000 × 7 = 14,000 cells, the same figure the
  // label grid reports.
  state.counters["cells"] = comparedRows() * (1 + kContractors);
}
BENCHMARK(BuildAndPaintComparison)->Unit(benchmark::kMillisecond)->Iterations(5);

void BuildAndPaintLabelGrid(benchmark::State& state) {
  QImage frame(kComparisonViewport, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QScrollArea scroll;
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    int row = 0;
    for (const auto& group : comparedRequest().lineItems) {
      layout->addWidget(new QLabel(*group->name), row, 0);
      // Fixed texts stand in for the bids, so the baseline spends no time matching quote lines to
      // leaves.
      for (int c = 0; c < kContractors; ++c) layout->addWidget(new QLabel(QStringLiteral("$0.00")), row, c + 1);
      ++row;
      for (const auto& leaf : group->childLineItems) {
        layout->addWidget(new QLabel(*leaf->name), row, 0);
        for (int c = 0; c < kContractors; ++c) layout->addWidget(new QLabel(QStringLiteral("$12.50")), row, c + 1);
        ++row;
      }
    }
    // Set only once the layout is filled: the scroll area takes the widget's size from its size
    // hint at this point. It also takes ownership, so the grid and its labels go with it at the
    // end of the pass.
    scroll.setWidget(grid);
    scroll.resize(kComparisonViewport);
    scroll.show();
    QCoreApplication::processEvents();
    scroll.render(&frame);
    benchmark::DoNotOptimize(layout->count());
  }
  state.counters["rows"] = comparedRows();
  state.counters["cells"] = comparedRows() * (1 + kContractors);
}
BENCHMARK(BuildAndPaintLabelGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
