/*
 * Draws a card from the current theme's decoration and turns left clicks on it into tap or
 * long-press signals. The selected, elevated and fill settings feed decoration(), which both the
 * layout margins and the painting read. Those two must leave the same room for shadows, so
 * selecting, elevating or a theme change recomputes the margins as well as repainting.
 */
#include "brenk_common/widgets/app_card.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {
constexpr qint64 kLongPressMs = 500;
}

AppCard::AppCard(QWidget* parent) : QFrame(parent), layout_(new QVBoxLayout(this)) {
  setAttribute(Qt::WA_Hover);
  layout_->setSpacing(8);
  refreshMargins();
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    refreshMargins();
    update();
  });
}

void AppCard::setPadding(const QMargins& padding) {
  padding_ = padding;
  refreshMargins();
}

void AppCard::setSelected(bool selected) {
  selected_ = selected;
  refreshMargins();
  update();
}

void AppCard::setElevated(bool elevated) {
  elevated_ = elevated;
  refreshMargins();
  update();
}

void AppCard::setFillColor(std::optional<QColor> color) {
  fill_ = std::move(color);
  update();
}

void AppCard::setInteractive(bool interactive) {
  interactive_ = interactive;
  setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

BoxDecoration AppCard::decoration() const {
  const AppDecorations d = dec(currentTheme());
  BoxDecoration box = selected_ ? d.cardSelected() : elevated_ ? d.cardElevated() : d.card();
  if (fill_) box.color = *fill_;
  return box;
}

void AppCard::refreshMargins() {
  // Rounded up because layout margins are whole pixels: an extent of 6.2 gives 7, so a padding of
  // 16 becomes a margin of 23.
  const int room = static_cast<int>(std::ceil(shadowExtent(decoration())));
  layout_->setContentsMargins(padding_ + QMargins(room, room, room, room));
}

void AppCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const BoxDecoration box = decoration();
  const double room = std::ceil(shadowExtent(box));
  // Shrunk by the same rounded room as the margins, which keeps the content exactly its padding
  // away from the drawn box.
  const QRectF r = QRectF(rect()).adjusted(room, room, -room, -room);
  paintDecoration(p, r, box);
  if (interactive_ && (hovered_ || pressed_)) {
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration ink = box;
    // The ink follows a plain corner form, else the medium radius.
    if (!ink.borderRadius || !ink.borderRadius->isUniform()) ink.borderRadius = AppShape::mdBorder();
    p.fillPath(decorationPath(ink, r), pressed_ ? currentTheme().splashColor : currentTheme().hoverColor);
  }
}

void AppCard::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QFrame::enterEvent(event);
}

void AppCard::leaveEvent(QEvent* event) {
  hovered_ = false;
  // Also drops a held press, so a release after this emits nothing.
  pressed_ = false;
  update();
  QFrame::leaveEvent(event);
}

void AppCard::mousePressEvent(QMouseEvent* event) {
  if (interactive_ && event->button() == Qt::LeftButton) {
    pressed_ = true;
    pressStartMs_ = QDateTime::currentMSecsSinceEpoch();
    update();
    // Skipping the base class leaves the event accepted, so the matching release comes to this
    // card and not to a parent.
    return;
  }
  QFrame::mousePressEvent(event);
}

void AppCard::mouseReleaseEvent(QMouseEvent* event) {
  if (interactive_ && pressed_ && event->button() == Qt::LeftButton) {
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint())) {
      // The hold is judged only at release: 499 ms emits tapped(), 500 ms longPressed().
      if (QDateTime::currentMSecsSinceEpoch() - pressStartMs_ >= kLongPressMs) {
        emit longPressed();
      } else {
        emit tapped();
      }
    }
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

}  // namespace brenk
