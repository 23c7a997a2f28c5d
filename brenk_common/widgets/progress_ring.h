#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace brenk {

// An indeterminate progress ring of a given size, stroke and colour. It turns only while shown.
class ProgressRing : public QWidget {
  Q_OBJECT

 public:
  ProgressRing(int size, double stroke, QColor color, QWidget* parent = nullptr);
  void setColor(const QColor& color);
  QColor color() const { return color_; }
  QSize sizeHint() const override { return {size_, size_}; }
  bool isTurning() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int size_;
  double stroke_;
  QColor color_;
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace brenk
