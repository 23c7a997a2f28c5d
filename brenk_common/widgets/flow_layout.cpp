/*
 * Lays items out in wrapping runs. One routine, arrange, does both the measuring for
 * heightForWidth and the placing for setGeometry, so the height promised for a width comes from
 * the same wrapping rules as the final positions. The layout owns its items until takeAt hands
 * them out.
 */
#include "brenk_common/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace brenk {

FlowLayout::FlowLayout(int spacing, int runSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// The zero height does no harm: wrapping depends on the width alone.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  // As narrow as the widest item: everything else wraps.
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // Everything on one run.
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const QLayoutItem* item : items_) {
    // Hidden items take neither width nor spacing, here as in arrange.
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += hint.width() + (shown++ > 0 ? spacing_ : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct Placed {
    QLayoutItem* item;
    QSize size;
    int x;
  };
  QList<Placed> run;
  int top = area.top();
  int runHeight = 0;
  int x = area.left();
  const auto closeRun = [&] {
    // Items are placed when their run closes, since its height is known only then: in a run 32
    // high, a 20 high item starts 12 below the top when bottom aligned and 6 below when centred.
    if (apply) {
      for (const Placed& p : run) {
        const int y = (p.item->alignment() & Qt::AlignVCenter) ? top + (runHeight - p.size.height()) / 2
                      : topAligned_                             ? top
                                                                : top + runHeight - p.size.height();
        p.item->setGeometry(QRect(QPoint(p.x, y), p.size));
      }
    }
    top += runHeight + runSpacing_;
    run.clear();
    runHeight = 0;
    x = area.left();
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize size = item->sizeHint();
    // An item wider than the flow gets the whole width (no less than its minimum), and the
    // height it needs for it when it has one (a flow inside a flow wraps instead of being cut).
    if (size.width() > area.width()) {
      const int width = std::max(area.width(), item->minimumSize().width());
      if (width < size.width()) {
        size.setWidth(width);
        if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(width));
      }
    }
    // QRect::right() is left + width - 1, hence the + 1. In a width of 100 with spacing 10, two
    // items of 45 fit exactly (55 + 45 = 100) and a third wraps. An empty run is not closed, so an
    // item too wide for the area does not leave a blank run above it.
    if (!run.isEmpty() && x + size.width() > area.right() + 1) closeRun();
    run.append({item, size, x});
    x += size.width() + spacing_;
    runHeight = std::max(runHeight, size.height());
  }
  const bool any = !run.isEmpty() || top > area.top();
  if (!run.isEmpty()) closeRun();
  // Each closed run adds runSpacing_, so the last one is taken off again: runs 20 and 30 high, 5
  // apart, move top by 60 and use 55. With nothing shown the height is 0 rather than a negative
  // spacing.
  const int used = any ? top - runSpacing_ - area.top() : 0;
  const QMargins m = contentsMargins();
  return used + m.top() + m.bottom();
}

}  // namespace brenk
