#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "drawing_engine/controllers/painter_controller.h"
#include "drawing_engine/views/painters/painter.h"
#include "drawing_engine/views/widgets/free_style_layer.h"
#include "drawing_engine/views/widgets/object_layer.h"
#include "drawing_engine/views/widgets/painter_controller_widget.h"
#include "drawing_engine/views/widgets/shape_layer.h"
#include "drawing_engine/views/widgets/text_layer.h"

namespace drawing {

// The canvas body: paints the controller's drawables and routes the pointer to the interaction
// layer that the settings make active (free-style, shape, object; the text layer opens the
// editor). Rebuilt on every change of the controller's value. Transparent where nothing is drawn.
class PainterCanvasBody : public QWidget {
  Q_OBJECT
 public:
  using DrawableCallback = std::function<void(const DrawablePtr&)>;
  PainterCanvasBody(DrawableCallback onDrawableCreated, DrawableCallback onDrawableDeleted, QWidget* parent);
  ~PainterCanvasBody() override;

  // Handles every notification that reaches the canvas (all of them are handled here).
  bool onNotification(const PainterCanvasNotification& notification);

  FreeStyleLayer& freeStyleLayer() { return freeStyle_; }
  TextLayer& textLayer() { return text_; }
  ShapeLayer& shapeLayer() { return shape_; }
  ObjectLayer& objectLayer() { return *object_; }
  PainterController& controller() const;

  // Distance a pointer moves before a press becomes a drag.
  static constexpr double dragSlop = 2.0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class SessionKind { object, background };
  struct Session {
    SessionKind kind;
    Qt::MouseButton button;
    QPointF pressPoint;
    std::optional<ObjectLayer::Hit> hit;
    bool dragging = false;
    bool shape = false;
  };
  void rebuild();
  void attachController();
  QPointF toLocal(QPointF widgetPoint) const;

  DrawableCallback onDrawableCreated_;
  DrawableCallback onDrawableDeleted_;
  QPointer<PainterController> controller_;
  QMetaObject::Connection valueConnection_;
  FreeStyleLayer freeStyle_;
  TextLayer text_;
  ShapeLayer shape_;
  std::unique_ptr<ObjectLayer> object_;
  std::optional<Session> session_;
  std::unique_ptr<Painter> painter_;
};

// The view of the drawing engine: shows the drawables of one controller and lets the user draw
// and edit them. The host learns of a drawable that the user finished or deleted through the two
// callbacks; everything else reaches it through the controller. The canvas owns nothing.
class PainterCanvas : public QWidget {
  Q_OBJECT
 public:
  using DrawableCallback = PainterCanvasBody::DrawableCallback;
  PainterCanvas(PainterController* controller, DrawableCallback onDrawableCreated, DrawableCallback onDrawableDeleted,
                QWidget* parent = nullptr);

  PainterController* controller() const { return holder_->controller(); }
  PainterCanvasBody* body() const { return body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PainterControllerWidget* holder_;
  PainterCanvasBody* body_;
};

}  // namespace drawing
