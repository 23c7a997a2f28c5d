/*
 * Paints measurement labels and the polygon being placed over a drawing, and stacks picture,
 * canvas and overlay in one widget. The stage paints the picture as its own background, keeps
 * canvas and overlay at its full size, and tells the editor after a show or a resize. At each
 * paint the overlay reads records, polygons and the canvas transform from the editor and maps
 * image points to the canvas and then to the screen. Clicks go the opposite way: they become draft
 * vertices in canvas coordinates, and a closed draft is handed to the editor.
 */
#include "kestrova/screens/assessments/measurement/measurement_stage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <unordered_set>

#include "kestrova/screens/assessments/measurement/measurement_editor.h"

namespace kestrova {

namespace {

// The box is centred on the anchor, with 6 pixels of padding at the sides and 3 above and below.
// Two lines of height 14 at y = 100 give a box from 83 to 117, with rows starting at 86 and 100.
void stageDrawLabel(QPainter& p, const QFontMetricsF& metrics, QPointF anchor, const QStringList& lines,
                    bool highlighted) {
  if (lines.isEmpty()) return;
  double width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const double lineHeight = metrics.height();
  const QRectF box(anchor.x() - width / 2 - 6, anchor.y() - lines.size() * lineHeight / 2 - 3, width + 12,
                   lines.size() * lineHeight + 6);
  p.setPen(Qt::NoPen);
  p.setBrush(highlighted ? QColor(21, 101, 192, 230) : QColor(20, 20, 20, 200));
  p.drawRoundedRect(box, 5, 5);
  p.setPen(Qt::white);
  for (int i = 0; i < lines.size(); ++i) {
    const QRectF row(box.left(), box.top() + 3 + i * lineHeight, box.width(), lineHeight);
    p.drawText(row, Qt::AlignCenter, lines[i]);
  }
}

}  // namespace

MeasurementOverlay::MeasurementOverlay(MeasurementEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, and the line to the pointer would
  // not follow between clicks.
  setMouseTracking(true);
}

// Leaving capture drops an unfinished draft, so a later capture does not resume it. Entering takes
// the keyboard focus, which Escape needs to reach keyPressEvent.
void MeasurementOverlay::setCapturing(bool capturing) {
  setAttribute(Qt::WA_TransparentForMouseEvents, !capturing);
  setCursor(capturing ? Qt::CrossCursor : Qt::ArrowCursor);
  if (!capturing) abandonDraft();
  if (capturing) setFocus();
}

void MeasurementOverlay::abandonDraft() {
  draft_.clear();
  hovering_ = false;
  update();
}

void MeasurementOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QTransform toScreen = editor_.canvasTransform();
  QFont font = p.font();
  font.setPointSizeF(9);
  font.setBold(true);
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const auto drawables = editor_.currentDrawables();
  if (drawables) {
    const MeasurementFormatter formatter = editor_.formatter();
    // Records are matched to the canvas by the address of their drawable; one whose drawable is
    // not in the current list gets no label.
    const std::unordered_set<const drawing::Drawable*> shown = [&] {
      std::unordered_set<const drawing::Drawable*> out;
      for (const auto& d : drawables->drawables) out.insert(d.get());
      return out;
    }();
    for (const auto& [key, record] : editor_.records_) {
      if (!shown.count(key)) continue;
      const auto annotation = editor_.annotationOf(record);
      if (!annotation) continue;
      QStringList lines = measureLabels(measuresOf(*annotation, drawables->imageSize), formatter);
      if (!record.name.isEmpty()) lines.prepend(record.name);
      const bool reference = editor_.referenceId_ && *editor_.referenceId_ == record.annotationId;
      // Prepended after the name, so it ends up as the top line.
      if (reference) lines.prepend(tr("Reference"));
      QList<QPointF> points = annotation->toAbsoluteCoordinates(drawables->imageSize);
      // The label goes to the plain mean of the points: (0, 0), (6, 0) and (0, 3) give (2, 1). An
      // empty list skips the division by zero.
      QPointF centre;
      for (const QPointF& point : points) centre += point;
      if (!points.isEmpty()) centre /= points.size();
      const QPointF canvasCentre = MeasurementAnnotationConverter::imageToCanvas(centre, drawables->imageSize,
                                                                                 drawables->fittedRect);
      stageDrawLabel(p, metrics, toScreen.map(canvasCentre), lines, reference);
    }
    for (const auto& polygon : editor_.polygons_) {
      // The last part stands for the whole polygon when testing whether it is shown.
      if (polygon.parts.empty() || !shown.count(polygon.parts.back().get())) continue;
      const auto annotation = editor_.annotationOf(polygon);
      QStringList lines = measureLabels(measuresOf(*annotation, drawables->imageSize), formatter);
      if (!polygon.polygon.name.isEmpty()) lines.prepend(polygon.polygon.name);
      QPointF centre;
      for (const QPointF& v : polygon.polygon.vertices) centre += v;
      centre /= static_cast<double>(polygon.polygon.vertices.size());
      const QPointF canvasCentre = MeasurementAnnotationConverter::imageToCanvas(centre, drawables->imageSize,
                                                                                 drawables->fittedRect);
      stageDrawLabel(p, metrics, toScreen.map(canvasCentre), lines, polygon.polygon.id == editor_.selectedPolygonId_);
    }
  }
  if (!draft_.empty()) {
    QPen pen(QColor(255, 193, 7), 2, Qt::DashLine);
    p.setPen(pen);
    QPolygonF line;
    // Draft vertices are mapped afresh at each paint, so they follow the canvas transform; hover_
    // is already in widget coordinates and is added as it is.
    for (const QPointF& v : draft_) line << toScreen.map(v);
    if (hovering_) line << hover_;
    p.drawPolyline(line);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 193, 7));
    // The first vertex gets radius 6 instead of 4, as it is the target that closes the polygon.
    for (size_t i = 0; i < draft_.size(); ++i) p.drawEllipse(toScreen.map(draft_[i]), i == 0 ? 6 : 4, i == 0 ? 6 : 4);
  }
}

void MeasurementOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QTransform toScreen = editor_.canvasTransform();
  // Closing is tested before adding, so the closing click leaves no vertex. The distance is taken
  // on screen, whatever the zoom: with the first vertex at (100, 100), a click at (106, 108) is
  // exactly 10 away and closes.
  if (draft_.size() >= 3) {
    const QPointF first = toScreen.map(draft_.front());
    if (QLineF(first, event->position()).length() <= kCloseDistance) {
      close();
      return;
    }
  }
  draft_.push_back(editor_.toCanvas(event->position()));
  update();
}

void MeasurementOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The double click's first press already placed a vertex here; its second press adds none.
  if (draft_.size() >= 2) {
    // A first press within 4 pixels of the vertex before it counts as the same point and is
    // dropped. With two vertices, a double click on the second thus leaves two, and the draft
    // stays open. If the first press closed the polygon, the draft is already empty and nothing
    // happens here.
    const QTransform toScreen = editor_.canvasTransform();
    if (QLineF(toScreen.map(draft_[draft_.size() - 1]), toScreen.map(draft_[draft_.size() - 2])).length() < 4)
      draft_.pop_back();
  }
  if (draft_.size() >= 3) close();
}

void MeasurementOverlay::mouseMoveEvent(QMouseEvent* event) {
  hover_ = event->position();
  hovering_ = !draft_.empty();
  if (hovering_) update();
}

void MeasurementOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !draft_.empty()) {
    abandonDraft();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Hides QWidget::close() within this class. The draft is emptied before the editor is called, so a
// repaint during that call finds no old vertices.
void MeasurementOverlay::close() {
  std::vector<QPointF> vertices = std::move(draft_);
  draft_.clear();
  hovering_ = false;
  editor_.finishPolygon(std::move(vertices));
  update();
}

MeasurementStage::MeasurementStage(MeasurementEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setMinimumSize(200, 160);
  overlay_ = new MeasurementOverlay(editor, this);
}

// A widget given a new parent lands on top of its siblings, so the overlay must be raised again or
// the canvas would cover it.
void MeasurementStage::setCanvas(QWidget* canvas) {
  canvas_ = canvas;
  canvas_->setParent(this);
  canvas_->setGeometry(rect());
  overlay_->raise();
}

QRectF MeasurementStage::fittedRect() const {
  if (editor_.image().isNull()) return {};
  return containRect(QSizeF(editor_.image().size()), QRectF(rect()));
}

void MeasurementStage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base).darker(110));
  if (editor_.image().isNull()) return;
  // The picture scaled once per size (and picture), not at every repaint.
  const QRectF fitted = fittedRect();
  // In device pixels: 400 x 300 at a ratio of 2 gives 800 x 600. QPixmap::size() counts device
  // pixels too, so the two can be compared.
  const QSize target = fitted.size().toSize() * devicePixelRatioF();
  if (scaled_.size() != target || scaledKey_ != editor_.image().cacheKey()) {
    // The fitted rectangle already keeps the proportions; ignoring them here makes the result
    // exactly the target size, which the check above relies on.
    scaled_ = QPixmap::fromImage(editor_.image().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled_.setDevicePixelRatio(devicePixelRatioF());
    scaledKey_ = editor_.image().cacheKey();
  }
  p.drawPixmap(fitted.topLeft(), scaled_);
}

void MeasurementStage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  editor_.onLayout();
}

void MeasurementStage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (canvas_) canvas_->setGeometry(rect());
  overlay_->setGeometry(rect());
  // Called last, so the editor finds the canvas and the overlay at their new size.
  editor_.onLayout();
}

}  // namespace kestrova
