/*
 * Keeps each pane's share of the width as a fraction, so panes scale with the splitter. A resize
 * or new areas turn shares_ into pixel sizes; a drag goes the other way, correcting the sizes
 * first and then storing them as the new shares_. Both directions pass through keepingMinimums,
 * which takes its floors from leastWidths.
 */
#include "kestrova/widgets/layouts/weighted_splitter.h"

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
    keepMinimums();
    shares_ = currentWeights();
  });
}

void WeightedSplitter::childEvent(QChildEvent* event) {
  QSplitter::childEvent(event);
  // Panes are sized by their weights, not by what their content would like at least.
  if (event->added() && event->child()->isWidgetType()) {
    auto* pane = static_cast<QWidget*>(event->child());
    // An explicit minimum of 1 overrides the content's minimum size hint; 0 would count as unset
    // and let the hint back in.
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
  const int available = width() - handleWidth() * std::max<int>(0, count() - 1);
  // While panes are still being added their number differs from the shares, and the sizes are left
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

QList<int> WeightedSplitter::leastWidths(const QList<SplitArea>& areas, int available) {
  QList<int> least;
  QList<int> lacking;
  int floors = 0;
  int lackingTotal = 0;
  for (const SplitArea& area : areas) {
    // A share that is a whole number of pixels is not rounded up by the product's error.
    const int floor = static_cast<int>(std::ceil(area.minimumWeight * available - 1e-9));
    least << floor;
    lacking << std::max(0, area.minimumWidth - floor);
    floors += floor;
    lackingTotal += lacking.last();
  }
  const int room = std::max(0, available - floors);
  for (int i = 0; i < least.size(); ++i) {
    // When the extra pixels do not all fit, they are scaled down in proportion: with 200 of room,
    // lacks of 300 and 100 become 150 and 50. The 64-bit product avoids overflow.
    least[i] += lackingTotal <= room ? lacking[i]
                                     : static_cast<int>(static_cast<qint64>(lacking[i]) * room / lackingTotal);
  }
  return least;
}

// Raises panes below their least width and takes the pixels from the others in proportion to their
// spare. Sizes 100, 500, 400 with least widths 200, 300, 300 lack 100 and have 300 spare; the
// givers lose 66 and 33, the last one pixel more, giving 200, 434, 366.
QList<int> WeightedSplitter::keepingMinimums(QList<int> sizes, const QList<SplitArea>& areas, int available) {
  if (sizes.size() != areas.size() || sizes.isEmpty() || available <= 0) return sizes;
  const QList<int> least = leastWidths(areas, available);
  int lacking = 0;
  int spare = 0;
  for (int i = 0; i < sizes.size(); ++i) {
    lacking += std::max(0, least[i] - sizes[i]);
    spare += std::max(0, sizes[i] - least[i]);
  }
  if (lacking == 0 || spare == 0) return sizes;
  const int taken = std::min(lacking, spare);
  QList<int> kept = sizes;
  int given = 0;
  int last = -1;
  for (int i = 0; i < kept.size(); ++i) {
    if (kept[i] < least[i]) {
      kept[i] = least[i];
    } else if (kept[i] > least[i]) {
      const int share = static_cast<int>(static_cast<qint64>(sizes[i] - least[i]) * taken / spare);
      kept[i] -= share;
      given += share;
      last = i;
    }
  }
  // What the rounding left over comes from the last pane that gave.
  if (last >= 0) kept[last] -= taken - given;
  return kept;
}

QList<double> WeightedSplitter::currentWeights() const {
  QList<double> weights;
  int total = 0;
  for (int size : sizes()) total += size;
  // Before the panes have any width the total is 0, and each weight is 0 instead of a division by
  // zero.
  for (int size : sizes()) weights << (total > 0 ? static_cast<double>(size) / total : 0.0);
  return weights;
}

}  // namespace kestrova
