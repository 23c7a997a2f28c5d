#pragma once

#include <QList>
#include <QSplitter>

namespace kestrova {

// The share of one pane of a split and the least share it keeps.
struct SplitArea {
  double weight = 0.5;
  double minimumWeight = 0;
};

// A horizontal split whose handles draw the shared resizable divider and whose panes are sized
// by weights. Weights are applied once the split has a width and again whenever they are set;
// a drag keeps each pane at or above its minimum weight.
class WeightedSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit WeightedSplitter(QList<SplitArea> areas, QWidget* parent = nullptr);
  void setAreas(QList<SplitArea> areas);
  const QList<SplitArea>& areas() const { return areas_; }
  // The panes' current shares of the width.
  QList<double> currentWeights() const;

 protected:
  QSplitterHandle* createHandle() override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void applyWeights();
  void keepMinimums();

  QList<SplitArea> areas_;
  bool applied_ = false;
};

}  // namespace kestrova
