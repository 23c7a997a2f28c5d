/*
 * Draws a three-quarter arc whose start angle a timer advances, with the show and hide events
 * starting and stopping that timer so that a hidden ring causes no repaints.
 */
#include "brenk_common/widgets/progress_ring.h"

#include <QPainter>

namespace brenk {

ProgressRing::ProgressRing(int size, double stroke, QColor color, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(stroke), color_(std::move(color)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // 8 degrees every 16 ms makes 45 steps, about 0.72 seconds a turn.
    angle_ = (angle_ + 8) % 360;
    update();
  });
}

void ProgressRing::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, stroke_);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // The pen straddles the arc's line, so half the stroke would otherwise be clipped at the edge.
  const double inset = stroke_ / 2 + 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Angles are in sixteenths of a degree, counted anticlockwise; the minus sign makes the ring
  // turn clockwise.
  p.drawArc(box, -angle_ * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent*) { timer_.start(); }
void ProgressRing::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace brenk
