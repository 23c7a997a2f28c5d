#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantAnimation>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "drawing_engine/controllers/notifications/painter_canvas_notification.h"
#include "drawing_engine/controllers/painter_controller.h"

class QWidget;

namespace drawing {

// Gives every object drawable an invisible hit area (its box plus a margin), selects by tap, and
// moves, scales, rotates and resizes by drags on the drawable or on the controls around the
// selected one. Layout assists snap the centre to the canvas's centre lines and the rotation to
// multiples of π/4. Every transform is one undo step.
class ObjectLayer : public QObject {
  Q_OBJECT
 public:
  using Notify = std::function<bool(const PainterCanvasNotification&)>;

  // Where a pointer landed: an object entry, and the control of it when one was hit.
  struct Hit {
    int index = -1;
    ObjectDrawablePtr drawable;
    int control = -1;
  };

  ObjectLayer(QWidget* canvas, Notify notify);
  ~ObjectLayer() override;

  static const std::array<double, 9>& assistAngles();

  double transformationScale() const { return transformationScale_; }
  double objectPadding() const { return 25 / transformationScale_; }
  double controlsSize() const;
  // Half the canvas's size; the origin before layout.
  QPointF center() const;

  // Called with the canvas's value at every change.
  void rebuild();
  // Subscribes to the controller's events and viewport (after the first frame).
  void attach();

  // The topmost entry under `point` (layer coordinates); entries take pointers only while the
  // free-style mode is none.
  std::optional<Hit> hitTest(QPointF point) const;
  Qt::CursorShape cursorAt(QPointF point) const;

  // Pointer sessions that the canvas routes here.
  void tap(const Hit& hit);
  void dragStart(const Hit& hit, QPointF pressPoint);
  void dragUpdate(QPointF point);
  void dragEnd();

  void tapDrawable(const ObjectDrawablePtr& drawable);
  void onBackgroundTapped();
  void onDrawableScaleStart(int index, const ObjectDrawablePtr& drawable, QPointF localFocalPoint);
  void onDrawableScaleUpdate(int index, QPointF localFocalPoint, double scale, double rotation, int pointerCount);
  void onDrawableScaleEnd(int index);
  void onScaleControlPanUpdate(int index, int control, QPointF localPosition);
  void onRotationControlPanUpdate(int index, QPointF localPosition);
  void onResizeControlPanUpdate(int index, int control, QPointF localPosition);
  void calculatePositionalAssists(int index, QPointF position, QPointF center);
  std::optional<double> calculateRotationalAssist(int index, double rotation);
  void onTransformUpdated();

  // Paints the selection frame and controls of the selected drawable (layer coordinates).
  void paintOverlay(QPainter& painter) const;

  bool controlIsActive(int control) const { return controlsAreActive_[control]; }
  const std::set<int>& assistSet(ObjectDrawableAssist assist) const { return assistDrawables_.at(assist); }

 private:
  struct Entry {
    int index;
    ObjectDrawablePtr drawable;
    QSizeF size;
  };
  // The frame of an entry: its box's centre and rotation, and the drawable's size.
  struct Frame {
    QPointF center;
    double rotation = 0;
    QSizeF size;
  };
  struct Drag {
    Hit hit;
    Frame frame;  // the entry as at the start of the drag
    QPointF controlOrigin;
  };

  std::vector<Entry> entries() const;
  bool interactive() const;
  bool showCornerControls() const;
  std::vector<int> controlsOf(const ObjectDrawablePtr& drawable) const;
  QRectF controlRect(int control, const QSizeF& size) const;
  QPointF toEntryFrame(const Frame& frame, QPointF point) const;
  void updateDrawable(int index, const ObjectDrawablePtr& oldDrawable, const ObjectDrawablePtr& newDrawable,
                      bool newAction = false);
  void paintSelection(QPainter& painter, const Entry& entry, double opacity) const;
  PainterController& controller() const;
  QWidget* canvasBody() const;

  QWidget* canvas_;
  Notify notify_;
  QPointer<PainterController> controller_;
  PainterController::EventSubscription events_;
  QMetaObject::Connection transformConnection_;
  double transformationScale_ = 1;
  std::map<int, ObjectDrawablePtr> initialScaleDrawables_;
  std::map<int, QPointF> drawableInitialLocalFocalPoints_;
  std::map<int, ObjectDrawablePtr> transformedDrawables_;  // the drawable each transform last put in the list
  std::map<ObjectDrawableAssist, std::set<int>> assistDrawables_;
  std::array<bool, 8> controlsAreActive_{};
  // Colour of each control between white (0) and the active colour (1), animated over 100 ms.
  std::array<double, 8> controlColour_{};
  std::array<QVariantAnimation*, 8> controlFades_{};
  void setControlActive(int control, bool active);
  bool removedSelectedDrawable_ = false;
  std::optional<Drag> drag_;
  // Cross-fade of the selection display between entries.
  int selectedIndex_ = -1;
  int fadingIndex_ = -1;
  QVariantAnimation fade_;
};

}  // namespace drawing
