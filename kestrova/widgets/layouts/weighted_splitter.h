#pragma once

#include <QList>
#include <QSplitter>

namespace kestrova {

// The share of one pane of a split and the least share it keeps, and the least width in pixels
// it keeps where the other panes' least shares leave room for it.
struct SplitArea {
  double weight = 0.5;
  double minimumWeight = 0;
  int minimumWidth = 0;
};

// A horizontal split whose handles draw the shared resizable divider and whose panes are sized
// by weights. The panes keep their shares of the width when the split is resized: the weights
// until the user drags a divider, then the shares the drag left (each pane at or above its
// minimum weight), so the split looks the same however the window reached its width.
class WeightedSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit WeightedSplitter(QList<SplitArea> areas, QWidget* parent = nullptr);
  void setAreas(QList<SplitArea> areas);
  const QList<SplitArea>& areas() const { return areas_; }
  // The panes' current shares of the width.
  QList<double> currentWeights() const;
  // Each pane's least width over `available` pixels: least shares come first; least widths take
  // what they leave, shared in proportion to what each lacks where there is too little for all.
  static QList<int> leastWidths(const QList<SplitArea>& areas, int available);
  // `sizes` of the panes over `available` pixels moved, where some are below their least widths,
  // to keep them: what they lack is taken from the others in proportion to what these have above
  // their own.
  static QList<int> keepingMinimums(QList<int> sizes, const QList<SplitArea>& areas, int available);

 protected:
  QSplitterHandle* createHandle() override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void applyWeights();
  void keepMinimums();

  QList<SplitArea> areas_;
  QList<double> shares_;
};

}  // namespace kestrova
