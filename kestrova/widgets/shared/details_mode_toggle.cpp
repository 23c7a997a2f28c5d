/*
 * Draws a clickable label with a chevron that turns over as details are shown or hidden. A click
 * or key press only emits toggled; the state stays as it is until the owner calls setShown(),
 * which swaps the label and animates the chevron. The turn is kept as a fraction of a full circle,
 * updated by the animation and read by the painting.
 */
#include "kestrova/widgets/shared/details_mode_toggle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"

namespace kestrova {

DetailsModeToggle::DetailsModeToggle(bool shown, QString shownLabel, QString hiddenLabel, QWidget* parent)
    : QWidget(parent),
      shown_(shown),
      shownLabel_(std::move(shownLabel)),
      hiddenLabel_(std::move(hiddenLabel)),
      turn_(shown ? 0.5 : 0.0) {
  setObjectName(QStringLiteral("detailsModeToggle"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(label());
  animation_.setDuration(200);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    turn_ = v.toDouble();
    update();
  });
}

void DetailsModeToggle::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  setAccessibleName(label());
  animation_.stop();
  // Starts from the current angle, so a change in mid-turn does not jump: hidden again at 0.3, the
  // chevron runs from 0.3 back to 0.
  animation_.setStartValue(turn_);
  animation_.setEndValue(shown ? 0.5 : 0.0);
  animation_.start();
  update();
}

QSize DetailsModeToggle::sizeHint() const {
  QFont f = brenk::themeFor(this).textTheme.bodyMedium.toFont(font());
  // Measures both labels and takes the wider, so the hint stays the same when the state flips.
  // Widths of 100 and 120 give 120 + 20 + 8 + 32 = 180.
  const int text = std::max(QFontMetrics(f).horizontalAdvance(shownLabel_), QFontMetrics(f).horizontalAdvance(hiddenLabel_));
  return {text + 20 + 8 + 32, 44};
}

void DetailsModeToggle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& cs = theme.colorScheme;
  const QColor tint = cs.surfaceContainerHighest.isValid() ? cs.surfaceContainerHighest : cs.surface;
  brenk::paintDecoration(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                         brenk::dec(theme).tintedSurface(tint, 0.2, 0.3, brenk::AppShape::mdBorder()));
  QFont f = theme.textTheme.bodyMedium.toFont(font());
  f.setWeight(QFont::Medium);
  const QString text = label();
  const int textWidth = QFontMetrics(f).horizontalAdvance(text);
  const int total = 20 + 8 + textWidth;
  // Centres chevron, gap and text together: at width 200 with 100 of text, x is 36, the chevron's
  // centre 46 and the text starts at 64.
  const int x = (width() - total) / 2;
  const QPixmap chevron = brenk::iconFontIcon(brenk::IconGlyph::expandMore, cs.primary, 20).pixmap(20, 20);
  p.save();
  // Moves the origin to the chevron's centre so that it spins in place; a turn of 0.5 is 180
  // degrees.
  p.translate(x + 10, height() / 2.0);
  p.rotate(turn_ * 360.0);
  p.drawPixmap(-10, -10, chevron);
  // Undoes the rotation before the text is drawn.
  p.restore();
  p.setFont(f);
  p.setPen(cs.primary);
  p.drawText(QRect(x + 28, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void DetailsModeToggle::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the widget emits nothing, so a press can be abandoned by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit toggled();
}

void DetailsModeToggle::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit toggled();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kestrova
