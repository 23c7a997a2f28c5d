#include "kestrova/screens/assessments/widgets/weighted_splitter.h"

#include <QChildEvent>
#include <QResizeEvent>
#include <cmath>

#include "kestrova/widgets/layouts/resizable_divider_handle.h"

namespace kestrova {

WeightedSplitter::WeightedSplitter(QList<SplitArea> areas, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), areas_(std::move(areas)) {
  setChildrenCollapsible(false);
  setHandleWidth(6);
  connect(this, &QSplitter::splitterMoved, this, [this] { keepMinimums(); });
}

void WeightedSplitter::childEvent(QChildEvent* event) {
  QSplitter::childEvent(event);
  // Panes are sized by their weights, not by what their content would like at least.
  if (event->added() && event->child()->isWidgetType()) {
    auto* pane = static_cast<QWidget*>(event->child());
    if (!qobject_cast<QSplitterHandle*>(pane)) pane->setMinimumWidth(1);
  }
}

void WeightedSplitter::setAreas(QList<SplitArea> areas) {
  areas_ = std::move(areas);
  applied_ = false;
  applyWeights();
}

QSplitterHandle* WeightedSplitter::createHandle() { return new ResizableDividerHandle(orientation(), this); }

void WeightedSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  if (!applied_) applyWeights();
}

void WeightedSplitter::applyWeights() {
  const int available = width() - handleWidth() * std::max<int>(0, count() - 1);
  if (available <= 0 || count() != areas_.size()) return;
  QList<int> sizes;
  for (const SplitArea& area : areas_) sizes << static_cast<int>(std::lround(area.weight * available));
  setSizes(sizes);
  applied_ = true;
}

void WeightedSplitter::keepMinimums() {
  const QList<int> now = sizes();
  const int available = width() - handleWidth() * std::max<int>(0, count() - 1);
  if (available <= 0 || now.size() != areas_.size() || now.size() != 2) return;
  QList<int> fixed = now;
  const int min0 = static_cast<int>(std::ceil(areas_[0].minimumWeight * available));
  const int min1 = static_cast<int>(std::ceil(areas_[1].minimumWeight * available));
  if (fixed[0] < min0) {
    fixed[0] = min0;
    fixed[1] = available - min0;
  } else if (fixed[1] < min1) {
    fixed[1] = min1;
    fixed[0] = available - min1;
  }
  if (fixed != now) setSizes(fixed);
}

QList<double> WeightedSplitter::currentWeights() const {
  QList<double> weights;
  int total = 0;
  for (int size : sizes()) total += size;
  for (int size : sizes()) weights << (total > 0 ? static_cast<double>(size) / total : 0.0);
  return weights;
}

}  // namespace kestrova
