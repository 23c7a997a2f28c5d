/*
 * Sizes the panes from their weights on the first resize or show that finds a width. Afterwards
 * only the minimum widths are refreshed, so a split the user has dragged is not reset.
 */
#include "kestrova/screens/assessments/line_items/weighted_splitter.h"

#include <QResizeEvent>

namespace kestrova::lineitems {

WeightedSplitter::WeightedSplitter(QList<double> weights, QList<double> minimumWeights, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), weights_(std::move(weights)), minimumWeights_(std::move(minimumWeights)) {
  setChildrenCollapsible(false);
}

void WeightedSplitter::applyWeights(bool resetSizes) {
  const int total = width();
  // Without a width sized_ stays false, so a later event tries again.
  if (total <= 0) return;
  for (int i = 0; i < count() && i < minimumWeights_.size(); ++i) {
    widget(i)->setMinimumWidth(static_cast<int>(minimumWeights_[i] * total));
  }
  if (!resetSizes) return;
  QList<int> sizes;
  // At a width of 800, weights 0.75 and 0.25 give 600 and 200.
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
