/*
 * Routes mouse input to one interaction layer at a time and paints the controller's drawables
 * under the viewport transform. A press goes to the free-style layer if that is active; otherwise
 * it opens a session that remembers what was hit, becomes a drag once the pointer has moved beyond
 * dragSlop, and counts as a tap if released before that. Changes to the controller's value come
 * back through rebuild, which refreshes the layers and schedules a paint. Notifications from the
 * object and shape layers pass the text layer before they reach onNotification and the host's
 * callbacks.
 */
#include "drawing_engine/views/widgets/painter_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace drawing {

namespace {

int pointerId(Qt::MouseButton button) { return static_cast<int>(button); }

}  // namespace

PainterCanvasBody::PainterCanvasBody(DrawableCallback onDrawableCreated, DrawableCallback onDrawableDeleted,
                                     QWidget* parent)
    : QWidget(parent),
      onDrawableCreated_(std::move(onDrawableCreated)),
      onDrawableDeleted_(std::move(onDrawableDeleted)),
      freeStyle_(this, [this](const auto& n) { return onNotification(n); }),
      text_(this, [this](const auto& n) { return onNotification(n); }),
      shape_(this, [this](const auto& n) { return text_.onNotification(n); }) {
  // The object layer lies under the text layer: its notifications pass the text layer first.
  object_ = std::make_unique<ObjectLayer>(this, [this](const auto& n) { return text_.onNotification(n); });
  // Without tracking, Qt sends moves only while a button is held, and the hover cursor would not
  // follow the pointer.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  attachController();
  connect(&PainterControllerWidget::of(this), &PainterControllerWidget::controllerChanged, this, [this] {
    attachController();
    rebuild();
  });
}

PainterCanvasBody::~PainterCanvasBody() {
  if (controller_) controller_->canvasKey().detach(this);
}

PainterController& PainterCanvasBody::controller() const { return PainterControllerWidget::controllerOf(this); }

// The old controller is released through the stored pointer, because the holder already returns
// the new one when controllerChanged arrives.
void PainterCanvasBody::attachController() {
  if (controller_) {
    controller_->canvasKey().detach(this);
    QObject::disconnect(valueConnection_);
  }
  controller_ = &controller();
  controller_->canvasKey().attach(this);
  valueConnection_ = connect(controller_, &PainterController::valueChanged, this, &PainterCanvasBody::rebuild);
  if (isVisible()) object_->attach();
}

void PainterCanvasBody::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // After the first frame the object layer follows the controller's events and viewport.
  QTimer::singleShot(0, this, [this] { object_->attach(); });
}

void PainterCanvasBody::rebuild() {
  freeStyle_.rebuild();
  object_->rebuild();
  text_.rebuild();
  auto next = std::make_unique<Painter>(controller().value().background(), controller().value().drawables());
  // A paint is only queued here, so paintEvent runs after painter_ has been replaced below.
  if (next->shouldRepaint(painter_.get())) update();
  painter_ = std::move(next);
  update();  // selection and settings change the overlay too
}

bool PainterCanvasBody::onNotification(const PainterCanvasNotification& notification) {
  if (auto* created = dynamic_cast<const DrawableCreatedNotification*>(&notification)) {
    if (onDrawableCreated_) onDrawableCreated_(created->drawable());
  } else if (auto* deleted = dynamic_cast<const DrawableDeletedNotification*>(&notification)) {
    if (onDrawableDeleted_) onDrawableDeleted_(deleted->drawable());
  }
  return true;
}

// Inverts the transform that paintEvent sets: with scale 2 and an x offset of 10, widget x 30
// becomes layer x 10.
QPointF PainterCanvasBody::toLocal(QPointF widgetPoint) const {
  return controller().transformationController()->value().toTransform().inverted().map(widgetPoint);
}

void PainterCanvasBody::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(controller().transformationController()->value().toTransform());
  if (!painter_) painter_ = std::make_unique<Painter>(controller().value().background(), controller().value().drawables());
  painter_->paint(painter, size());
  object_->paintOverlay(painter);
}

void PainterCanvasBody::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const int pointer = pointerId(event->button());
  if (freeStyle_.isTracking() || (!session_ && freeStyle_.isActive())) {
    freeStyle_.pointerDown(pointer, event->globalPosition());
    return;
  }
  if (session_) return;  // one pointer at a time
  const QPointF local = toLocal(event->position());
  // The hit is fixed at the press, so a drag keeps its control even when the pointer leaves it.
  Session session{SessionKind::background, event->button(), local, object_->hitTest(local)};
  if (session.hit) session.kind = SessionKind::object;
  session_ = session;
}

void PainterCanvasBody::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (freeStyle_.isTracking()) {
    // A move event names no button, so the position is passed on under each of these ids.
    for (auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
      freeStyle_.pointerMove(pointerId(button), event->globalPosition());
    return;
  }
  const QPointF local = toLocal(event->position());
  if (!session_) {
    setCursor(object_->cursorAt(local));
    return;
  }
  auto& s = *session_;
  if (!s.dragging) {
    const QPointF moved = local - s.pressPoint;
    // Measured in layer units: a move of (1, 1) is 1.41 and stays a press, (2, 1) is 2.24 and
    // starts the drag.
    if (std::hypot(moved.x(), moved.y()) <= dragSlop) return;
    s.dragging = true;
    if (s.kind == SessionKind::object) {
      // The drag starts from the press point, and the update below then covers the distance
      // already moved within the slop.
      object_->dragStart(*s.hit, s.pressPoint);
      if (s.hit->control == 2) setCursor(Qt::ClosedHandCursor);
    } else if (shape_.isActive()) {
      // Remembered for the whole session, so updates and the release reach the shape layer only if
      // the shape was begun here.
      s.shape = true;
      shape_.onScaleStart(1, s.pressPoint);
    }
  }
  if (s.kind == SessionKind::object) object_->dragUpdate(local);
  else if (s.shape) shape_.onScaleUpdate(local);
}

void PainterCanvasBody::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (freeStyle_.isTracking()) {
    freeStyle_.pointerUp(pointerId(event->button()));
    return;
  }
  if (!session_ || session_->button != event->button()) return;
  const Session s = *session_;
  // The session ends before a layer is called, so whatever the tap or drag end triggers finds none
  // open.
  session_.reset();
  if (!s.dragging) {
    if (s.kind == SessionKind::object) object_->tap(*s.hit);
    else object_->onBackgroundTapped();
  } else if (s.kind == SessionKind::object) {
    object_->dragEnd();
  } else if (s.shape) {
    shape_.onScaleEnd();
  }
  setCursor(object_->cursorAt(toLocal(event->position())));
}

PainterCanvas::PainterCanvas(PainterController* controller, DrawableCallback onDrawableCreated,
                             DrawableCallback onDrawableDeleted, QWidget* parent)
    : QWidget(parent) {
  // The holder must exist first: the body's constructor searches its parents for it and raises
  // StateError without one.
  holder_ = new PainterControllerWidget(controller, this);
  body_ = new PainterCanvasBody(std::move(onDrawableCreated), std::move(onDrawableDeleted), holder_);
}

void PainterCanvas::resizeEvent(QResizeEvent* event) {
  holder_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace drawing
