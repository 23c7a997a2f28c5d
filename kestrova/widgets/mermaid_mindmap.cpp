/*
 * Draws a mind map from its source in a view that can be zoomed and panned, and shows the source
 * as plain text where it does not parse. A new source, theme or font leads to rebuild, which
 * parses, lays out, picks the child widget to show and hands the viewport a pointer to the layout.
 * The map is then fitted to the view, but only when the size of either has changed. The size hints
 * come from the same layout and depend on whether the height is fixed, infinite or not given.
 */
#include "kestrova/widgets/mermaid_mindmap.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {
// Lies in content units, so it zooms with the map. contentSize counts it on both sides and
// paintEvent shifts by it once; the two have to agree.
constexpr double kMargin = 16;
constexpr int kUnboundedHeight = 340;

// A scale of zero or less in the theme counts as 1.
double textScale() { return brenk::currentTheme().fontScale > 0 ? brenk::currentTheme().fontScale : 1.0; }
}  // namespace

// ---- viewport ----

MindmapViewport::MindmapViewport(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mindmapViewport"));
  setCursor(Qt::OpenHandCursor);
}

void MindmapViewport::setMap(const mindmap::MindmapLayout* layout) {
  // The pointer is kept without ownership, so the layout has to live as long as it is set; null
  // draws nothing.
  layout_ = layout;
  update();
}

void MindmapViewport::setTransformation(const QTransform& transform) {
  transform_ = transform;
  update();
}

void MindmapViewport::zoomAt(const QPointF& anchor, double factor) {
  const double scale = transform_.m11();
  // m11 stands for the whole scale, because the transforms built here combine an equal scale on
  // both axes with a shift.
  const double next = std::clamp(scale * factor, kMinScale, kMaxScale);
  if (next == scale) return;
  // The content point under the anchor stays under it.
  const QPointF content = transform_.inverted().map(anchor);
  const QTransform scaled = QTransform::fromScale(next, next);
  // From scale 1 without offset, a factor of 1.1 at (100, 50) maps that point to (110, 55), so the
  // shift is (-10, -5).
  const QPointF moved = scaled.map(content);
  setTransformation(scaled * QTransform::fromTranslate(anchor.x() - moved.x(), anchor.y() - moved.y()));
}

void MindmapViewport::paintEvent(QPaintEvent*) {
  if (!layout_) return;
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  QPainter p(this);
  p.setClipRect(rect());
  p.setTransform(transform_);
  p.translate(kMargin, kMargin);
  const QColor rootFill = cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary;
  const QColor rootText = cs.onPrimaryContainer.isValid() ? cs.onPrimaryContainer : cs.onPrimary;
  const mindmap::MindmapPainter painter(layout_->nodes, rootFill, rootText, cs.onSurface, textScale(), font());
  painter.paint(p);
}

void MindmapViewport::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120 units. One notch up multiplies the scale by 1.1 and one down
  // divides by it, so they cancel out; smaller deltas give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) {
    event->ignore();
    return;
  }
  zoomAt(event->position(), std::pow(1.1, steps));
  event->accept();
}

void MindmapViewport::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragFrom_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void MindmapViewport::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return;
  // Measured from the previous event and applied after the scale, so the map follows the pointer
  // pixel for pixel at any zoom.
  const QPointF delta = event->position() - *dragFrom_;
  dragFrom_ = event->position();
  setTransformation(transform_ * QTransform::fromTranslate(delta.x(), delta.y()));
}

void MindmapViewport::mouseReleaseEvent(QMouseEvent*) {
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
}

// ---- the view ----

MermaidMindmap::MermaidMindmap(QString source, std::optional<double> height, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), height_(height) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  raw_ = new QLabel(this);
  raw_->setObjectName(QStringLiteral("mindmapSource"));
  raw_->setTextFormat(Qt::PlainText);
  raw_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  raw_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  raw_->setWordWrap(false);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  raw_->setFont(mono);
  viewport_ = new MindmapViewport(this);
  layout->addWidget(raw_);
  layout->addWidget(viewport_, 1);

  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Infinity asks to fill the free space. It has to be tested before the fixed case, since it
  // cannot be rounded to an int.
  if (height_ && std::isinf(*height_)) {
    policy.setVerticalPolicy(QSizePolicy::Expanding);
  } else if (height_) {
    setFixedHeight(qRound(*height_));
  } else {
    policy.setHeightForWidth(true);
  }
  setSizePolicy(policy);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &MermaidMindmap::rebuild);
  rebuild();
}

void MermaidMindmap::setSource(const QString& source) {
  source_ = source;
  rebuild();
}

QSizeF MermaidMindmap::contentSize() const {
  return {layout_.size.width() + 2 * kMargin, layout_.size.height() + 2 * kMargin};
}

QTransform MermaidMindmap::transformation() const { return viewport_->transformation(); }

void MermaidMindmap::setTransformation(const QTransform& transform) { viewport_->setTransformation(transform); }

void MermaidMindmap::rebuild() {
  tree_ = mindmap::parseMindmap(source_);
  if (!tree_) {
    layout_ = {};
    raw_->setText(source_);
    raw_->show();
    viewport_->hide();
    viewport_->setMap(nullptr);
  } else {
    layout_ = mindmap::computeLayout(*tree_, textScale(), brenk::semanticColors(brenk::currentTheme()),
                                     brenk::currentTheme().colorScheme.onSurface, font());
    raw_->hide();
    viewport_->show();
    viewport_->setMap(&layout_);
  }
  updateGeometry();
  fitIfNeeded();
}

bool MermaidMindmap::hasHeightForWidth() const { return !height_ && isMap(); }

int MermaidMindmap::heightForWidth(int width) const {
  if (!isMap()) return QWidget::heightForWidth(width);
  const QSizeF content = contentSize();
  if (height_) return std::isinf(*height_) ? kUnboundedHeight : qRound(*height_);
  // Narrow widths shrink the map, wide ones do not enlarge it: content of 800 by 400 gets height
  // 200 at width 400, and 400 at width 1000.
  const double scale = content.width() > 0 ? std::min(1.0, width / content.width()) : 1.0;
  return qRound(content.height() * scale);
}

QSize MermaidMindmap::sizeHint() const {
  if (!isMap()) return raw_->sizeHint();
  const QSizeF content = contentSize();
  const int w = qRound(content.width());
  if (!height_) return {w, heightForWidth(w)};
  return {w, std::isinf(*height_) ? kUnboundedHeight : qRound(*height_)};
}

QSize MermaidMindmap::minimumSizeHint() const {
  if (!isMap()) return raw_->minimumSizeHint();
  return {0, height_ ? 0 : heightForWidth(width())};
}

void MermaidMindmap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitIfNeeded();
}

void MermaidMindmap::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) rebuild();
}

void MermaidMindmap::fitIfNeeded() {
  if (!isMap()) return;
  const QSizeF content = contentSize();
  const QSizeF view = size();
  if (view.isEmpty() || content.isEmpty()) return;
  const std::pair<QSizeF, QSizeF> pair{content, view};
  if (lastFit_ == pair) return;  // the user's zoom and pan survive until either size changes
  lastFit_ = pair;
  double scale = std::min(view.width() / content.width(), view.height() / content.height());
  // The fit does not go above 1. Content of 800 by 400 in a view of 400 by 300 gets scale 0.5, dx
  // 0 and dy 50, if kMinScale allows it. Where kMinScale is the larger, the content overflows and
  // the offsets stop at 0, which keeps its top left corner in view.
  scale = std::max(MindmapViewport::kMinScale, std::min(1.0, scale));
  const double dx = std::max(0.0, (view.width() - content.width() * scale) / 2);
  const double dy = std::max(0.0, (view.height() - content.height() * scale) / 2);
  // The translation applied after the scale: screen = content * scale + offset.
  viewport_->setTransformation(QTransform::fromScale(scale, scale) * QTransform::fromTranslate(dx, dy));
}

}  // namespace kestrova
