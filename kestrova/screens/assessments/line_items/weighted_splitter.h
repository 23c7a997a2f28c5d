#pragma once

#include <QList>
#include <QSplitter>

namespace kestrova::lineitems {

// A horizontal split whose panes start at the given weights of its width and never go below
// their minimum weights, nor below their least widths in pixels where the other panes' minimum
// weights leave room for them.
class WeightedSplitter : public QSplitter {
  Q_OBJECT

 public:
  WeightedSplitter(QList<double> weights, QList<double> minimumWeights, QList<int> minimumWidths = {},
                   QWidget* parent = nullptr);

  const QList<double>& weights() const { return weights_; }
  const QList<double>& minimumWeights() const { return minimumWeights_; }
  // A pane's least width at the given width of the split.
  static int leastWidth(int pane, int total, const QList<double>& minimumWeights, const QList<int>& minimumWidths);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyWeights(bool resetSizes);

  QList<double> weights_;
  QList<double> minimumWeights_;
  QList<int> minimumWidths_;
  bool sized_ = false;
};

}  // namespace kestrova::lineitems
