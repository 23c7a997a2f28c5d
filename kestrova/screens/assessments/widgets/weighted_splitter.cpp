/*
 * Keeps the panes of a splitter at stored shares of its width. Resizing and setAreas() turn the
 * shares into pixels through applyWeights(), while a drag goes the other way: its sizes are
 * corrected and become the new shares. Both directions pass through keepingMinimums(), which
 * enforces the lower limits for a split of two panes.
 */
#include "kestrova/screens/assessments/widgets/weighted_splitter.h"

#include <QChildEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "kestrova/widgets/layouts/resizable_divider_handle.h"

namespace kestrova {

WeightedSplitter::WeightedSplitter(QList<SplitArea> areas, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), areas_(std::move(areas)) {
  setChildrenCollapsible(false);
  setHandleWidth(6);
  for (const SplitArea& area : areas_) shares_ << area.weight;
  connect(this, &QSplitter::splitterMoved, this, [this] {
    // Corrected first, so the stored shares are those of the permitted split. setSizes() does not
    // emit splitterMoved, so the correction does not come back here.
    keepMinimums();
    shares_ = currentWeights();
  });
}

void WeightedSplitter::childEvent(QChildEvent* event) {
  QSplitter::childEvent(event);
  // Panes are sized by their weights, not by what their content would like at least.
  if (event->added() && event->child()->isWidgetType()) {
    auto* pane = static_cast<QWidget*>(event->child());
    // 1 rather than 0, because Qt takes 0 as no minimum set and falls back on the content's hint.
    if (!qobject_cast<QSplitterHandle*>(pane)) pane->setMinimumWidth(1);
  }
}

void WeightedSplitter::setAreas(QList<SplitArea> areas) {
  areas_ = std::move(areas);
  shares_.clear();
  for (const SplitArea& area : areas_) shares_ << area.weight;
  applyWeights();
}

QSplitterHandle* WeightedSplitter::createHandle() { return new ResizableDividerHandle(orientation(), this); }

void WeightedSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  applyWeights();
}

void WeightedSplitter::applyWeights() {
  // Handles take their width first: 1006 pixels with two panes and a 6-pixel handle leave 1000.
  const int available = width() - handleWidth() * std::max<int>(0, count() - 1);
  // While panes and shares differ in number, as before all panes are added, the sizes are left
  // alone.
  if (available <= 0 || count() != shares_.size()) return;
  QList<int> sizes;
  for (double share : shares_) sizes << static_cast<int>(std::lround(share * available));
  sizes = keepingMinimums(sizes, areas_, available);
  if (sizes != this->sizes()) setSizes(sizes);
}

void WeightedSplitter::keepMinimums() {
  const QList<int> now = sizes();
  const int available = width() - handleWidth() * std::max<int>(0, count() - 1);
  if (available <= 0) return;
  const QList<int> fixed = keepingMinimums(now, areas_, available);
  if (fixed != now) setSizes(fixed);
}

QList<int> WeightedSplitter::keepingMinimums(QList<int> sizes, const QList<SplitArea>& areas, int available) {
  if (sizes.size() != 2 || areas.size() != 2 || available <= 0) return sizes;
  const int shareFloor0 = static_cast<int>(std::ceil(areas[0].minimumWeight * available));
  const int shareFloor1 = static_cast<int>(std::ceil(areas[1].minimumWeight * available));
  // A pane's minimum width counts only as far as the other's least share allows. With 500
  // available, minimum weights 0.3 and 0.2 and a minimum width of 450 for the first, the floors
  // are 150 and 100, so the first keeps min(450, 400) = 400.
  const int least0 = std::max(shareFloor0, std::min(areas[0].minimumWidth, available - shareFloor1));
  const int least1 = std::max(shareFloor1, std::min(areas[1].minimumWidth, available - shareFloor0));
  if (sizes[0] < least0) {
    sizes[0] = least0;
    sizes[1] = available - least0;
  } else if (sizes[1] < least1) {
    sizes[1] = least1;
    sizes[0] = available - least1;
  }
  return sizes;
}

// Shares are of the panes' summed sizes, without handles: 650 and 350 give 0.65 and 0.35. A sum of
// zero gives zeros instead of a division by zero.
QList<double> WeightedSplitter::currentWeights() const {
  QList<double> weights;
  int total = 0;
  for (int size : sizes()) total += size;
  for (int size : sizes()) weights << (total > 0 ? static_cast<double>(size) / total : 0.0);
  return weights;
}

}  // namespace kestrova
