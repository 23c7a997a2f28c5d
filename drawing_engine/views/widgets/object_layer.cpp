/*
 * Lets object drawables be selected, moved, scaled, turned and resized on the canvas, and paints
 * the frame and controls of the selection. hitTest() yields a drawable and perhaps a control,
 * dragStart() freezes the geometry at the press, and dragUpdate() routes the movement by control;
 * all but resizing end in onDrawableScaleUpdate(). New values are worked out from the drawable as
 * it was at the start, while the replacement needs the latest version, so maps keyed by entry
 * index hold both until dragEnd(). Canvas, entry and control coordinates differ, and
 * toEntryFrame() and turned() convert between them.
 */
#include "drawing_engine/views/widgets/object_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>

#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"
#include "drawing_engine/views/painters/border_box_shadow.h"
#include "drawing_engine/views/widgets/painter_controller_widget.h"

namespace drawing {

namespace {

constexpr double kTwoPi = 2 * M_PI;

// Rotates `v` about the origin. With y pointing down a positive angle turns clockwise: (1, 0) by
// 90° becomes (0, 1).
QPointF turned(QPointF v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

// Controls 0 to 3 are the corners top left, bottom left, top right and bottom right, of which 2
// rotates; 4 to 7 are the middles of the top, bottom, left and right edges.
bool isScaleControl(int control) { return control == 0 || control == 1 || control == 3; }
// Controls where moving outward means a negative coordinate; their movement is negated so that
// outward enlarges. Corners count by x alone.
bool isReversed(int control) { return control == 0 || control == 1 || control == 4 || control == 6; }

// Strokes `rect` with a soft shadow of `blurRadius` outside it only.
void paintOuterShadow(QPainter& painter, const QRectF& rect, double blurRadius, double width, bool ellipse,
                      double opacity) {
  const double sigma = blurSigma(blurRadius);
  if (sigma <= 0) return;
  const int steps = 4;
  // Goes from the widest, faintest stroke to the narrowest, strongest one, so the darkness builds
  // up towards the rectangle. At opacity 1 the alpha rises from 0.055 to 0.22.
  for (int i = steps; i >= 1; --i) {
    const double grow = sigma * 2 * i / steps;
    QColor c(0, 0, 0);
    c.setAlphaF(qBound(0.0, 0.22 * opacity * (steps - i + 1) / steps, 1.0));
    QPen pen(c);
    pen.setWidthF(width + grow);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline moves out by half of what the pen gains, so with width 0 the inner edge of the
    // stroke stays on `rect` and nothing is painted inside.
    const QRectF r = rect.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2);
    if (ellipse) painter.drawEllipse(r);
    else painter.drawRect(r);
  }
}

}  // namespace

ObjectLayer::ObjectLayer(QWidget* canvas, Notify notify) : canvas_(canvas), notify_(std::move(notify)) {
  for (auto a : {ObjectDrawableAssist::horizontal, ObjectDrawableAssist::vertical, ObjectDrawableAssist::rotation})
    assistDrawables_[a];
  fade_.setDuration(100);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  connect(&fade_, &QVariantAnimation::valueChanged, canvas_, [this] { canvas_->update(); });
  connect(&fade_, &QVariantAnimation::finished, this, [this] { fadingIndex_ = -1; });
  for (int i = 0; i < 8; ++i) {
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(100);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& v) {
      controlColour_[i] = v.toDouble();
      canvas_->update();
    });
    controlFades_[i] = fade;
  }
}

// Starts from the shade reached so far, so a release halfway through the fade does not jump.
// `control` must be 0 to 7.
void ObjectLayer::setControlActive(int control, bool active) {
  controlsAreActive_[control] = active;
  auto* fade = controlFades_[control];
  fade->stop();
  fade->setStartValue(controlColour_[control]);
  fade->setEndValue(active ? 1.0 : 0.0);
  fade->start();
}

ObjectLayer::~ObjectLayer() {
  events_.cancel();
  QObject::disconnect(transformConnection_);
}

// Multiples of 45°. Both 0 and the full turn are listed because angles are compared without
// wrapping: 6.2 rad is 0.08 from the last entry but 6.2 from the first.
const std::array<double, 9>& ObjectLayer::assistAngles() {
  static const std::array<double, 9> angles{0,          M_PI / 4,       M_PI / 2, 3 * M_PI / 4, M_PI,
                                            5 * M_PI / 4, 3 * M_PI / 2, 7 * M_PI / 4, 2 * M_PI};
  return angles;
}

PainterController& ObjectLayer::controller() const { return PainterControllerWidget::controllerOf(canvas_); }

QWidget* ObjectLayer::canvasBody() const {
  return qobject_cast<QWidget*>(controller().canvasKey().currentObject());
}

double ObjectLayer::controlsSize() const {
  const auto& rule = controller().settings()->object().enlargeControlsRule;
  // Dividing by the viewport's scale keeps the size on screen constant: at scale 2 a control is 5
  // canvas units, shown as 10.
  return (rule && rule() ? 20 : 10) / transformationScale_;
}

QPointF ObjectLayer::center() const {
  const QWidget* body = canvasBody();
  if (!body) return QPointF(0, 0);
  return QPointF(body->width() / 2.0, body->height() / 2.0);
}

// Follows the canvas's present controller. Subscriptions to a former one are dropped first;
// calling again with the same controller changes nothing.
void ObjectLayer::attach() {
  auto& c = controller();
  if (controller_ == &c) return;
  events_.cancel();
  QObject::disconnect(transformConnection_);
  controller_ = &c;
  events_ = c.listenEvents([this](const PainterEventPtr&) {
    // Raised at each event and lowered by the rebuild() that next sees the selected index change.
    removedSelectedDrawable_ = true;
    rebuild();
    canvas_->update();
  });
  transformConnection_ =
      QObject::connect(c.transformationController(), &TransformationController::changed, this, [this] { onTransformUpdated(); });
}

void ObjectLayer::onTransformUpdated() {
  const float* m = controller().transformationController()->value().constData();
  // Length of the matrix's third column, the z axis, as the data is stored by column. It matches
  // the zoom only if the viewport scales z along with x and y.
  transformationScale_ = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
  // controlsSize() and paintSelection() divide by this value, so it must not be zero.
  if (transformationScale_ <= 0) transformationScale_ = 1;
  canvas_->update();
}

bool ObjectLayer::interactive() const { return controller().settings()->freeStyle().mode == FreeStyleMode::none; }

bool ObjectLayer::showCornerControls() const {
  const auto& rule = controller().settings()->object().showScaleRotationControlsRule;
  return !rule || rule();
}

// The index counts object drawables alone: in a list of stroke, text, stroke, shape the text is 0
// and the shape 1. It shifts when an earlier object leaves the list.
std::vector<ObjectLayer::Entry> ObjectLayer::entries() const {
  std::vector<Entry> out;
  const double maxWidth = canvas_->width();
  int index = 0;
  for (const auto& d : controller().value().drawables()) {
    auto object = std::dynamic_pointer_cast<const ObjectDrawable>(d);
    if (!object) continue;
    out.push_back(Entry{index++, object, object->getSize(maxWidth)});
  }
  return out;
}

// Brings selectedIndex_ in line with the controller, with -1 for no selection or while free-style
// drawing is on. On a normal change the old selection fades out as the new one fades in.
void ObjectLayer::rebuild() {
  const auto& selected = controller().selectedObjectDrawable();
  int index = -1;
  if (selected && interactive())
    for (const auto& e : entries())
      if (e.drawable == selected) index = e.index;
  if (index == selectedIndex_) return;
  if (removedSelectedDrawable_) {
    // The selection left with its drawable: the next display shows no fade.
    removedSelectedDrawable_ = false;
    fade_.stop();
    fadingIndex_ = -1;
  } else {
    fadingIndex_ = selectedIndex_;
    fade_.stop();
    fade_.start();
  }
  selectedIndex_ = index;
}

std::vector<int> ObjectLayer::controlsOf(const ObjectDrawablePtr& drawable) const {
  std::vector<int> controls;
  if (showCornerControls()) controls = {0, 1, 2, 3};
  // Edge controls come last in the list, which gives them precedence in hitTest() where they
  // overlap a corner.
  if (std::dynamic_pointer_cast<const Sized2DDrawable>(drawable)) controls.insert(controls.end(), {4, 5, 6, 7});
  return controls;
}

// Control's square in the entry frame, whose origin lies one padding outside the drawable's top
// left corner. With padding 25, control size 10 and a drawable of 100 × 40, control 0 starts at
// (15, 15) and control 3 at (125, 65).
QRectF ObjectLayer::controlRect(int control, const QSizeF& size) const {
  const double p = objectPadding(), c = controlsSize();
  const double w = size.width(), h = size.height();
  const double left = p - c, top = p - c;
  const double right = w + p, bottom = h + p;  // left / top of a control placed p - c from the far edge
  const double midX = p + w / 2 - c / 2, midY = p + h / 2 - c / 2;
  QPointF origin;
  switch (control) {
    case 0: origin = {left, top}; break;
    case 1: origin = {left, bottom}; break;
    case 2: origin = {right, top}; break;
    case 3: origin = {right, bottom}; break;
    case 4: origin = {midX, top}; break;
    case 5: origin = {midX, bottom}; break;
    case 6: origin = {left, midY}; break;
    case 7: origin = {right, midY}; break;
  }
  return QRectF(origin, QSizeF(c, c));
}

// Takes a canvas point into the unrotated entry frame: relative to the centre, turned back, then
// moved so that the centre lands at padding plus half the size.
QPointF ObjectLayer::toEntryFrame(const Frame& frame, QPointF point) const {
  const double p = objectPadding();
  return turned(point - frame.center, -frame.rotation) +
         QPointF(p + frame.size.width() / 2, p + frame.size.height() / 2);
}

std::optional<ObjectLayer::Hit> ObjectLayer::hitTest(QPointF point) const {
  if (!interactive()) return std::nullopt;
  const auto list = entries();
  const auto& selected = controller().selectedObjectDrawable();
  const double p = objectPadding();
  // Runs from the last drawable to the first, so the one painted on top wins.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const Frame frame{it->drawable->position(), it->drawable->rotationAngle(), it->size};
    const QPointF local = toEntryFrame(frame, point);
    const QRectF area(0, 0, it->size.width() + 2 * p, it->size.height() + 2 * p);
    // Rejects points beyond the padding before controls are tested, so a control reaching further
    // out responds only in its inner part.
    if (!area.contains(local)) continue;
    Hit hit{it->index, it->drawable, -1};
    if (it->drawable == selected) {
      for (int control : controlsOf(it->drawable))
        if (controlRect(control, it->size).contains(local)) hit.control = control;
    }
    return hit;
  }
  return std::nullopt;
}

Qt::CursorShape ObjectLayer::cursorAt(QPointF point) const {
  const auto hit = hitTest(point);
  if (!hit) return Qt::ArrowCursor;
  switch (hit->control) {
    case 0: case 3: return Qt::SizeFDiagCursor;
    case 1: return Qt::SizeBDiagCursor;
    // An index is in this map from the start of a drag to its end, which closes the hand while
    // turning.
    case 2: return initialScaleDrawables_.count(hit->index) ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    case 4: case 5: return Qt::SizeVerCursor;
    case 6: case 7: return Qt::SizeHorCursor;
    default: return Qt::SizeAllCursor;
  }
}

void ObjectLayer::tap(const Hit& hit) { tapDrawable(hit.drawable); }

// Notifies before selecting, so during the notification the controller still holds the former
// selection.
void ObjectLayer::tapDrawable(const ObjectDrawablePtr& drawable) {
  auto& c = controller();
  if (drawable == c.selectedObjectDrawable()) {
    notify_(ObjectDrawableReselectedNotification(drawable));
  } else {
    notify_(SelectedObjectDrawableUpdatedNotification(drawable));
  }
  c.selectObjectDrawable(drawable);
  canvas_->update();
}

void ObjectLayer::onBackgroundTapped() {
  notify_(SelectedObjectDrawableUpdatedNotification(nullptr));
  controller().deselectObjectDrawable();
  canvas_->update();
}

void ObjectLayer::dragStart(const Hit& hit, QPointF pressPoint) {
  Drag drag{hit, Frame{hit.drawable->position(), hit.drawable->rotationAngle(), hit.drawable->getSize(canvas_->width())}, {}};
  if (hit.control >= 0) {
    drag.controlOrigin = controlRect(hit.control, drag.frame.size).topLeft();
    setControlActive(hit.control, true);
    // A control turns the drawable about its own position.
    onDrawableScaleStart(hit.index, hit.drawable, hit.drawable->position());
  } else {
    onDrawableScaleStart(hit.index, hit.drawable, toEntryFrame(drag.frame, pressPoint));
  }
  drag_ = drag;
  canvas_->update();
}

void ObjectLayer::dragUpdate(QPointF point) {
  if (!drag_) return;
  const int index = drag_->hit.index;
  // Uses the frame frozen at the press. The live one moves with the drag, and measuring against it
  // would feed each change back into the next.
  const QPointF local = toEntryFrame(drag_->frame, point);
  const int control = drag_->hit.control;
  if (control < 0) {
    onDrawableScaleUpdate(index, local, 1, 0, 1);
  } else if (control == 2) {
    onRotationControlPanUpdate(index, local - drag_->controlOrigin);
  } else if (isScaleControl(control)) {
    onScaleControlPanUpdate(index, control, local - drag_->controlOrigin);
  } else {
    onResizeControlPanUpdate(index, control, local - drag_->controlOrigin);
  }
}

void ObjectLayer::dragEnd() {
  if (!drag_) return;
  // Works on a copy, as drag_ is emptied before the remaining steps run.
  const auto drag = *drag_;
  drag_.reset();
  if (drag.hit.control >= 0) setControlActive(drag.hit.control, false);
  onDrawableScaleEnd(drag.hit.index);
  canvas_->update();
}

void ObjectLayer::updateDrawable(int index, const ObjectDrawablePtr& oldDrawable, const ObjectDrawablePtr& newDrawable,
                                 bool newAction) {
  controller().replaceDrawable(oldDrawable, newDrawable, newAction);
  // Remembers the version now in the controller, which the next step of the drag must name as the
  // one to replace.
  transformedDrawables_[index] = newDrawable;
  canvas_->update();
}

void ObjectLayer::onDrawableScaleStart(int index, const ObjectDrawablePtr& drawable, QPointF localFocalPoint) {
  controller().selectObjectDrawable(drawable);
  initialScaleDrawables_[index] = drawable;
  // Turned into canvas directions, so that onDrawableScaleUpdate() can subtract it from positions.
  drawableInitialLocalFocalPoints_[index] = turned(localFocalPoint, drawable->rotationAngle());
  // Replaces the drawable with itself to pass newAction as true once per gesture; the updates that
  // follow leave it at its default.
  updateDrawable(index, drawable, drawable, true);
}

void ObjectLayer::onDrawableScaleUpdate(int index, QPointF focal, double scale, double rotationDelta,
                                        int pointerCount) {
  const auto start = initialScaleDrawables_.find(index);
  if (start == initialScaleDrawables_.end()) return;
  const auto& d0 = start->second;
  const auto current = transformedDrawables_.count(index) ? transformedDrawables_[index] : d0;
  const QPointF offset =
      drawableInitialLocalFocalPoints_.count(index) ? drawableInitialLocalFocalPoints_[index] : QPointF(0, 0);
  // Keeps the grabbed point under the pointer: unrotated at (100, 100), grabbed at (30, 10) and
  // now at (50, 15), the drawable goes to (120, 105). Scale and rotation controls pass the
  // drawable's position as focal point at the start and afterwards, so the two terms cancel while
  // it stays put.
  QPointF position = d0->position() - offset + turned(focal, d0->rotationAngle());
  const double newScale = d0->scale() * scale;
  double rotation = std::fmod(d0->rotationAngle() + rotationDelta, kTwoPi);
  // fmod keeps the sign, so 0.5 - 1.0 gives -0.5, which becomes about 5.78. The assist angles
  // expect 0 up to a full turn.
  if (rotation < 0) rotation += kTwoPi;

  const QPointF c = center();
  std::optional<double> assistAngle;
  if (controller().settings()->object().layoutAssist.enabled) {
    // Tests the position before snapping. As it is derived afresh from the start, the pointer can
    // pull the drawable off the guide again.
    calculatePositionalAssists(index, position, c);
    // The rotation assist applies only to turning gestures (two pointers, the rotation control);
    // a move or a scale neither snaps the angle nor signals a snap.
    if (pointerCount >= 2) assistAngle = calculateRotationalAssist(index, rotation);
  }
  AssistSet assists;
  for (const auto& [kind, members] : assistDrawables_)
    if (members.count(index)) assists.insert(kind);
  if (pointerCount < 2) assists.erase(ObjectDrawableAssist::rotation);

  // The vertical guide fixes x and the horizontal one fixes y; with both the drawable sits at the
  // centre.
  if (assists.count(ObjectDrawableAssist::vertical)) position.setX(c.x());
  if (assists.count(ObjectDrawableAssist::horizontal)) position.setY(c.y());
  // The remainder turns a snap to the full turn into 0.
  if (assists.count(ObjectDrawableAssist::rotation) && assistAngle) rotation = std::fmod(*assistAngle, kTwoPi);

  updateDrawable(index, current,
                 current->copyWith({.assists = assists, .position = position, .rotation = rotation, .scale = newScale}));
}

void ObjectLayer::onDrawableScaleEnd(int index) {
  auto it = transformedDrawables_.find(index);
  ObjectDrawablePtr last = it != transformedDrawables_.end() ? it->second : nullptr;
  initialScaleDrawables_.erase(index);
  drawableInitialLocalFocalPoints_.erase(index);
  transformedDrawables_.erase(index);
  for (auto& [kind, members] : assistDrawables_) members.erase(index);
  // The transformed drawable is found by identity: if it left the list during the drag there is
  // nothing to finish.
  if (!last || !containsDrawable(controller().value().drawables(), last.get())) return;
  // Clears the assists from the finished drawable. updateDrawable() stores it in
  // transformedDrawables_ again, hence the second erase below.
  updateDrawable(index, last, last->copyWith({.assists = AssistSet{}}));
  transformedDrawables_.erase(index);
}

void ObjectLayer::onScaleControlPanUpdate(int index, int control, QPointF local) {
  const auto start = initialScaleDrawables_.find(index);
  if (start == initialScaleDrawables_.end()) return;
  const double x = isReversed(control) ? -local.x() : local.x();
  const double h = start->second->getSize(canvas_->width()).width() / 2;
  // Factor relative to the start, from horizontal movement against half the width: with a half
  // width of 50, 25 outward gives 1.5. A width of zero takes the other branch to avoid dividing by
  // it.
  double k = h != 0 ? (x + h) / h : 2 * x;
  k = std::max(k, ObjectDrawable::minimumScale);
  const auto current = transformedDrawables_.count(index) ? transformedDrawables_[index] : start->second;
  onDrawableScaleUpdate(index, current->position(), k, 0, 1);
}

void ObjectLayer::onRotationControlPanUpdate(int index, QPointF local) {
  const auto start = initialScaleDrawables_.find(index);
  if (start == initialScaleDrawables_.end()) return;
  const auto current = transformedDrawables_.count(index) ? transformedDrawables_[index] : start->second;
  const QSizeF s = current->getSize(canvas_->width());
  const double w = s.width(), h = s.height();
  // Angle at the centre between the top right corner and the pointer. For a 100 × 100 drawable,
  // local (0, 100) is the bottom right corner: 135° - 45° = 90° clockwise.
  const double delta = std::atan2(w / 2, -h / 2) - std::atan2(local.x() + w / 2, local.y() - h / 2);
  // Passing 2 as the pointer count lets the rotation assist take part.
  onDrawableScaleUpdate(index, current->position(), 1, delta, 2);
}

void ObjectLayer::onResizeControlPanUpdate(int index, int control, QPointF local) {
  const auto start = initialScaleDrawables_.find(index);
  if (start == initialScaleDrawables_.end()) return;
  const auto d0 = std::dynamic_pointer_cast<const Sized2DDrawable>(start->second);
  const auto current = std::dynamic_pointer_cast<const Sized2DDrawable>(
      transformedDrawables_.count(index) ? transformedDrawables_[index] : start->second);
  if (!d0 || !current) return;
  const bool width = control == 6 || control == 7;
  double d = width ? local.x() : local.y();
  if (isReversed(control)) d = -d;
  QSizeF size = current->size();
  QPointF shift;
  if (width) {
    // Movement is divided by the scale because the stored size is unscaled. At scale 2, pulling
    // the right control by 40 adds 20 to the width, and the centre moves by 20, which leaves the
    // left edge where it was.
    size.setWidth(std::max(0.0, d0->size().width() + d / d0->scale()));
    shift = QPointF(local.x() / 2, 0);
  } else {
    size.setHeight(std::max(0.0, d0->size().height() + d / d0->scale()));
    shift = QPointF(0, local.y() / 2);
  }
  // The shift is along the drawable's own axes and has to be turned into canvas directions.
  const QPointF position = d0->position() + turned(shift, d0->rotationAngle());
  updateDrawable(index, current, current->copyWith({.position = position, .size = size}));
}

void ObjectLayer::calculatePositionalAssists(int index, QPointF position, QPointF c) {
  const auto& settings = controller().settings()->object().layoutAssist;
  // Two distances keep the snap from flickering: with 5 to enter and 10 to leave, 4 snaps, 8 keeps
  // the present state and 11 releases. The haptic signal comes on entering only.
  auto check = [&](ObjectDrawableAssist kind, double distance) {
    auto& members = assistDrawables_[kind];
    if (distance < settings.positionEnterDistance && !members.count(index)) {
      members.insert(index);
      impact(settings.hapticFeedback);
    } else if (distance > settings.positionExitDistance && members.count(index)) {
      members.erase(index);
    }
  };
  check(ObjectDrawableAssist::horizontal, std::abs(position.y() - c.y()));
  check(ObjectDrawableAssist::vertical, std::abs(position.x() - c.x()));
}

// Returns the first angle within the exit range, even if the drawable has not snapped; the caller
// applies it only while the index is among the members. An exit angle below 22.5° leaves at most
// one candidate.
std::optional<double> ObjectLayer::calculateRotationalAssist(int index, double rotation) {
  const auto& settings = controller().settings()->object().layoutAssist;
  auto& members = assistDrawables_[ObjectDrawableAssist::rotation];
  std::vector<double> near;
  for (double t : assistAngles())
    if (std::abs(rotation - t) < settings.rotationExitAngle) near.push_back(t);
  if (near.empty()) {
    members.erase(index);
    return std::nullopt;
  }
  for (double t : near) {
    if (std::abs(rotation - t) < settings.rotationEnterAngle && !members.count(index)) {
      members.insert(index);
      impact(settings.hapticFeedback);
      break;
    }
  }
  return near.front();
}

void ObjectLayer::paintOverlay(QPainter& painter) const {
  if (!interactive()) return;
  const double progress = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
  for (const auto& e : entries()) {
    // Checks the drawable as well as the index, as the controller's selection can change before
    // rebuild() has caught up.
    if (e.index == selectedIndex_ && e.drawable == controller().selectedObjectDrawable())
      paintSelection(painter, e, progress);
    else if (e.index == fadingIndex_ && progress < 1)
      paintSelection(painter, e, 1 - progress);
  }
}

void ObjectLayer::paintSelection(QPainter& painter, const Entry& e, double opacity) const {
  const double p = objectPadding(), c = controlsSize(), ts = transformationScale_;
  const double w = e.size.width(), h = e.size.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity);
  painter.translate(e.drawable->position());
  painter.rotate(qRadiansToDegrees(e.drawable->rotationAngle()));
  // Puts the origin where controlRect() expects it, so the painted controls lie where hitTest()
  // looks for them.
  painter.translate(-(p + w / 2), -(p + h / 2));

  // The frame runs through the centres of the controls, half a control outside the padding's inner
  // edge.
  const QRectF frame(p - c / 2, p - c / 2, w + c, h + c);
  // Widened by half the border's thickness, so the shadow begins at the border's outer edge.
  paintOuterShadow(painter, frame.adjusted(-0.5 / ts, -0.5 / ts, 0.5 / ts, 0.5 / ts), 2 / ts, 0, false, 1);
  QPen border(Qt::white);
  border.setWidthF(1 / ts);
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);

  const QColor activeColour = canvas_->palette().color(QPalette::Highlight);
  for (int control : controlsOf(e.drawable)) {
    const QRectF r = controlRect(control, e.size);
    const bool circle = control == 2;
    paintOuterShadow(painter, r, 2 / ts, 0, circle, 1);
    painter.setPen(Qt::NoPen);
    const double t = controlColour_[control];
    // Blends from white at 0 to the highlight colour at 1: a channel of 0.2 is 0.6 halfway.
    painter.setBrush(QColor::fromRgbF(1 + (activeColour.redF() - 1) * t, 1 + (activeColour.greenF() - 1) * t,
                                      1 + (activeColour.blueF() - 1) * t));
    if (circle) painter.drawEllipse(r);
    else painter.drawRect(r);
  }
  painter.restore();
}

}  // namespace drawing
