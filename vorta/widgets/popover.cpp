/*
 * Places a popover beside its anchor and runs the overlay that holds it. `openPopoverHost` maps
 * the anchor into window coordinates, lets `placePopover` choose the side and the height limit,
 * and shows a host covering the window. `setContent` then fits the hidden surface to its content
 * within that limit and reveals it. Escape or a press outside the surface only emits `dismissed`;
 * the host does not close itself.
 */
#include "vorta/widgets/popover.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/theme_scope.h"

namespace vorta {

namespace {

constexpr int kPopoverEdge = 8;
constexpr int kPopoverGap = 4;

// The surface under a popover's content: the theme's surface colour, corners of 12.
class PopoverSurface : public QWidget {
 public:
  explicit PopoverSurface(QWidget* parent) : QWidget(parent) {
    // The stylesheet selects by this name, so the border and fill do not spread to the content's
    // widgets. A plain QWidget subclass paints a stylesheet background only with the attribute set
    // below.
    setObjectName(QStringLiteral("popover_surface"));
    setAttribute(Qt::WA_StyledBackground, true);
    const brenk::ThemeData& theme = brenk::themeFor(parent);
    // A raised surface: in the dark theme elevation shows as a lighter tone of the surface.
    const QColor fill =
        theme.brightness == brenk::Brightness::dark ? theme.colorScheme.surfaceContainerHigh : theme.colorScheme.surface;
    setStyleSheet(QStringLiteral("QWidget#popover_surface { background: %1; border-radius: 12px; border: 1px solid %2; }")
                      .arg(fill.name(), theme.colorScheme.outlineVariant.name()));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(brenk::theme::withAlpha(theme.shadowColor.isValid() ? theme.shadowColor : QColor(Qt::black), 0.3));
    setGraphicsEffect(shadow);
  }
};

}  // namespace

PopoverPlacement placePopover(QSize overlay, QRect anchor, int width, int maxHeight) {
  const int ow = overlay.width();
  const int oh = overlay.height();
  const int x = anchor.x();
  const int y = anchor.y();
  PopoverPlacement out;
  int left = x;
  // In an overlay 400 wide, a popover of 200 at x 300 would end at 500, past 392; with an anchor
  // 80 wide it moves to 180, so the right edges meet.
  if (x + width > ow - kPopoverEdge) left = x + anchor.width() - width;
  // The upper bound is held at 8 or more because std::clamp needs its bounds in order; a popover
  // too wide for the overlay starts at 8.
  out.left = std::clamp(left, kPopoverEdge, std::max(ow - width - kPopoverEdge, kPopoverEdge));
  const int below = oh - (y + anchor.height() + kPopoverGap) - kPopoverEdge;
  const int above = y - kPopoverGap - kPopoverEdge;
  // Overlay height 600, anchor at y 500 and 40 high: 48 remain below and 488 above, so the popover
  // goes above.
  out.above = below < 80 && above > below;
  if (out.above) {
    out.heightLimit = std::min(maxHeight, above);
    out.top = std::max(y - out.heightLimit - kPopoverGap, kPopoverEdge);
  } else {
    out.top = y + anchor.height() + kPopoverGap;
    // This can be negative when neither side has room; `setContent` raises it to 0.
    out.heightLimit = std::min(maxHeight, below);
  }
  return out;
}

PopoverHost::PopoverHost(QWidget* window, PopoverPlacement placement, int width)
    : QWidget(window), placement_(placement), width_(width) {
  setObjectName(QStringLiteral("popover_host"));
  setAccessibleName(QStringLiteral("Dismiss"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(window->rect());
  surface_ = new PopoverSurface(this);
  surface_->hide();
}

// Call this once per host with real content, since the surface gets its one layout here. Null
// content leaves the surface hidden.
void PopoverHost::setContent(QWidget* content) {
  content_ = content;
  if (!content) return;
  content->setParent(surface_);
  auto* layout = new QVBoxLayout(surface_);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->addWidget(content);
  surface_->setFixedWidth(width_);
  surface_->setMaximumHeight(std::max(placement_.heightLimit, 0));
  const int height = std::min(surface_->sizeHint().height(), std::max(placement_.heightLimit, 0));
  // Above the anchor the popover ends 4 pixels over it, whatever its own height.
  const int top = placement_.above ? std::max(placement_.top + placement_.heightLimit - height, 8) : placement_.top;
  // With a placement top of 116, a limit of 380 and content 200 high, an upper popover starts at
  // 296.
  surface_->setGeometry(placement_.left, top, width_, height);
  surface_->show();
  content->show();
  content->setFocus();
}

void PopoverHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const QColor shadow = theme.shadowColor.isValid() ? theme.shadowColor : QColor(Qt::black);
  p.fillRect(rect(), brenk::theme::withAlpha(shadow, 30 / 255.0));
}

void PopoverHost::mousePressEvent(QMouseEvent* event) {
  if (!surface_->geometry().contains(event->position().toPoint())) emit dismissed();
}

void PopoverHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit dismissed();
    return;
  }
  QWidget::keyPressEvent(event);
}

namespace detail {

PopoverHost* openPopoverHost(QWidget* anchor, int width, int maxHeight) {
  if (!anchor || !anchor->isVisible() || anchor->size().isEmpty()) return nullptr;
  QWidget* window = anchor->window();
  const QRect box(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
  auto* host = new PopoverHost(window, placePopover(window->size(), box, width, maxHeight), width);
  host->show();
  host->raise();
  host->setFocus();
  return host;
}

}  // namespace detail

}  // namespace vorta
