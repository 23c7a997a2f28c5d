#pragma once

#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace testsupport {

// A plain widget that counts its paints and gathers the areas they painted.
class PaintCountingWidget : public QWidget {
 public:
  using QWidget::QWidget;
  int paints = 0;
  QRegion painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    painted += event->region();
  }
};

}  // namespace testsupport
