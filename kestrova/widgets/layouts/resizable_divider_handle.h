#pragma once

#include <QSplitter>
#include <QSplitterHandle>

namespace kestrova {

class ResizableDivider;

// The handle of a split view that draws the shared resizable divider across its middle: thin at
// rest, highlighted while the pointer is over it and thick while it is dragged.
class ResizableDividerHandle : public QSplitterHandle {
  Q_OBJECT
 public:
  ResizableDividerHandle(Qt::Orientation orientation, QSplitter* parent);
  ResizableDivider* divider() const { return divider_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override {}

 private:
  ResizableDivider* divider_;
};

}  // namespace kestrova
