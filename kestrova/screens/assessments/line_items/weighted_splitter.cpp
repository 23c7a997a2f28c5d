#include "kestrova/screens/assessments/line_items/weighted_splitter.h"

#include <QResizeEvent>
#include <algorithm>

namespace kestrova::lineitems {

WeightedSplitter::WeightedSplitter(QList<double> weights, QList<double> minimumWeights, QList<int> minimumWidths,
                                   QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      weights_(std::move(weights)),
      minimumWeights_(std::move(minimumWeights)),
      minimumWidths_(std::move(minimumWidths)) {
  setChildrenCollapsible(false);
}

int WeightedSplitter::leastWidth(int pane, int total, const QList<double>& minimumWeights, const QList<int>& minimumWidths) {
  const auto floorOf = [&](int i) { return static_cast<int>(minimumWeights.value(i, 0) * total); };
  int othersFloor = 0;
  for (int i = 0; i < minimumWeights.size(); ++i) {
    if (i != pane) othersFloor += floorOf(i);
  }
  return std::max(floorOf(pane), std::min(minimumWidths.value(pane, 0), total - othersFloor));
}

void WeightedSplitter::applyWeights(bool resetSizes) {
  const int total = width();
  if (total <= 0) return;
  for (int i = 0; i < count() && i < minimumWeights_.size(); ++i) {
    widget(i)->setMinimumWidth(leastWidth(i, total, minimumWeights_, minimumWidths_));
  }
  if (!resetSizes) return;
  QList<int> sizes;
  for (int i = 0; i < count(); ++i) sizes << static_cast<int>(weights_.value(i, 0) * total);
  setSizes(sizes);
  sized_ = true;
}

void WeightedSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  applyWeights(!sized_);
}

void WeightedSplitter::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  applyWeights(!sized_);
}

}  // namespace kestrova::lineitems
