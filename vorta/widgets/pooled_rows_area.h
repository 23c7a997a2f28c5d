#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QResizeEvent>
#include <QScrollBar>

#include "vorta/widgets/card_pool.h"

namespace vorta {

// A scrolled column of rows of known heights in which only the rows near the view have card
// widgets, lent out by `cards_`. A layout pass (`recomputeGeometry`) fills each row's top and
// height in content coordinates and ends with `finishLayout`; a new viewport width lays the rows
// out again, a scroll or a new height only places them (`placeRows`).
template <typename Card>
class PooledRowsArea : public QAbstractScrollArea {
 public:
  int contentHeight() const { return total_; }

 protected:
  explicit PooledRowsArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
  }

  virtual void recomputeGeometry() = 0;
  virtual void placeRows() = 0;

  // The end of a layout pass: the content's height and the scroll range; every card goes back
  // to the pool (its row may have changed) and the rows in view get theirs again.
  void finishLayout(int total) {
    total_ = total;
    laidOutWidth_ = viewport()->width();
    fitScrollToContent(*this, total_);
    cards_.keepAll();
    placeRows();
    viewport()->update();
  }

  // A column at most `maxWidth` pixels wide, `sideMargin` in from each side, centred.
  int centredColumnWidth(int maxWidth, int sideMargin) const {
    return qMax(0, qMin(maxWidth, viewport()->width() - 2 * sideMargin));
  }
  int centredColumnLeft(int maxWidth, int sideMargin) const {
    return qMax(0, (viewport()->width() - centredColumnWidth(maxWidth, sideMargin)) / 2);
  }

  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != laidOutWidth_) {
      recomputeGeometry();
    } else {
      fitScrollToContent(*this, total_);
      placeRows();
    }
  }
  void scrollContentsBy(int, int) override {
    placeRows();
    viewport()->update();
  }

  QList<int> tops_;  // each row's top in content coordinates
  QList<int> heights_;
  int total_ = 0;
  int laidOutWidth_ = -1;
  CardPool<Card> cards_;
};

}  // namespace vorta
