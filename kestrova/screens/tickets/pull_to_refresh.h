#pragma once

#include <QAbstractScrollArea>
#include <QObject>
#include <QPoint>
#include <functional>

namespace kestrova {

// Pull-to-refresh for a scrolling list on the desktop: a wheel turn upwards, or a drag downwards
// with the mouse, past the top of the list by `threshold` pixels runs `onRefresh` once per pull.
class PullToRefresh : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultThreshold = 80;
  PullToRefresh(QAbstractScrollArea* area, std::function<void()> onRefresh, int threshold = kDefaultThreshold);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool atTop() const;
  void pulled(int pixels);

  QAbstractScrollArea* area_;
  std::function<void()> onRefresh_;
  int threshold_;
  int pulled_ = 0;
  bool fired_ = false;
  bool dragging_ = false;
  QPoint dragStart_;
};

}  // namespace kestrova
