#pragma once

#include <QLabel>
#include <QPainter>

namespace kestrova {

// A one-line label that cuts its text with an ellipsis at whatever width it is given.
class ElidedLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
  }
};

}  // namespace kestrova
