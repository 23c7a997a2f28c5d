#pragma once

#include <QColor>
#include <QFrame>
#include <QWidget>
#include <functional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QLabel;
class QMimeData;
class QMouseEvent;
class QPainter;
class QVBoxLayout;

namespace brenk {
struct ThemeData;
}

namespace kestrova {

// The pieces the workspace's upload zones are made of: the drop boxes of the photo and the
// document workspace, the compact upload strip and the drop area around the file pane.

// `color` with its opacity set to `alpha` (0..1).
QColor uploadZoneTint(QColor color, double alpha);

// A plain-text label, centred and wrapped, with its text role ("title", "caption", ...) when given.
QLabel* centredUploadLabel(const QString& text, const char* role, QWidget* parent);

// Whether a mouse release is a left click inside `widget`.
bool isUploadZoneClick(const QWidget* widget, const QMouseEvent* event);

// The box of a drop zone in the theme's primary colour: a 2-pixel border over a light fill, both
// stronger while a drag hovers.
void paintPrimaryDropBox(QPainter& painter, const QRect& rect, bool dragging, qreal radius);

// A frameless scroll area filling `host` around a page painted in the theme's lowest surface
// colour; returns the page.
QWidget* addUploadScrollPage(QWidget* host);

// Adds to `rows` a row that holds `card` centred, as wide as the page up to 900 pixels.
void addCentredUploadCard(QVBoxLayout* rows, QWidget* card);

// A glyph in the theme's primary colour on a filled circle; both follow the theme.
class UploadCircleIcon : public QWidget {
 public:
  UploadCircleIcon(char16_t glyph, int diameter, int iconSize, std::function<QColor(const brenk::ThemeData&)> fill,
                   QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char16_t glyph_;
  int iconSize_;
  std::function<QColor(const brenk::ThemeData&)> fill_;
};

// A drop target's hover state: a drag whose data it takes (`takesDrag`, by default any that
// carries addresses) is accepted and marks it dragged until the drag leaves; `draggingChanged`
// follows each change (by default a repaint). Drops stay with the target, which ends the hover
// with `setDragging(false)`.
template <class Base>
class UploadDropTarget : public Base {
 public:
  using Base::Base;

  bool isDragging() const { return dragging_; }

 protected:
  virtual bool takesDrag(const QMimeData* mime) const;
  virtual void draggingChanged();
  void setDragging(bool dragging);

  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;

 private:
  bool dragging_ = false;
};

// Made once, in upload_zone_parts.cpp.
extern template class UploadDropTarget<QWidget>;
extern template class UploadDropTarget<QFrame>;

}  // namespace kestrova
