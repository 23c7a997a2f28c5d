#pragma once

#include <QList>
#include <QSplitter>

namespace kestrova::lineitems {

// A horizontal split whose panes start at the given weights of its width and never go below
// their minimum weights.
class WeightedSplitter : public QSplitter {
  Q_OBJECT

 public:
  WeightedSplitter(QList<double> weights, QList<double> minimumWeights, QWidget* parent = nullptr);

  const QList<double>& weights() const { return weights_; }
  const QList<double>& minimumWeights() const { return minimumWeights_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyWeights(bool resetSizes);

  QList<double> weights_;
  QList<double> minimumWeights_;
  bool sized_ = false;
};

}  // namespace kestrova::lineitems
