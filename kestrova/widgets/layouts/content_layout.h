#pragma once

#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace kestrova {

// The page frame of shell pages: the scaffold colour, inset by the given inset or by the
// responsive page spacing (16, 20, 24) on all sides.
class ContentLayout : public QWidget {
  Q_OBJECT
 public:
  explicit ContentLayout(QWidget* child, std::optional<QMargins> inset = std::nullopt, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void applyInset();
  std::optional<QMargins> inset_;
};

// The divider of resizable split views: 1 pixel in the divider colour, 4 pixels while
// highlighted (primary at alpha 0.5) or dragged (primary), rounded xs corners, changes animated
// over 150 ms and centred in its area. `vertical` is the divider's own axis (panes side by side).
class ResizableDivider : public QWidget {
  Q_OBJECT
 public:
  explicit ResizableDivider(Qt::Orientation axis, QWidget* parent = nullptr);
  void setDragging(bool dragging);
  void setHighlighted(bool highlighted);
  double thickness() const { return thickness_; }
  QColor barColor() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void animateTo();
  Qt::Orientation axis_;
  bool dragging_ = false;
  bool highlighted_ = false;
  double thickness_ = 1;
  QVariantAnimation animation_;
};

// The divider builder handed to every resizable split view.
ResizableDivider* buildResizableDivider(Qt::Orientation axis, bool dragging, bool highlighted, QWidget* parent = nullptr);

}  // namespace kestrova
