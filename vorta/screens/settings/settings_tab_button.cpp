/*
 * Paints a flat tab whose whole look follows from one number, decoration_, between 0 (idle) and 1
 * (selected). setSelected records the new state at once and lets fade_ move that number; each step
 * repaints, and paintEvent derives the fill, border, label colour and label weight from it.
 */
#include "vorta/screens/settings/settings_tab_button.h"

#include <QPainter>
#include <QVariantAnimation>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"

namespace vorta {

namespace {

// Blends channel by channel, alpha included: t = 0 gives `from`, t = 1 gives `to`.
QColor mixed(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                          from.blueF() + (to.blueF() - from.blueF()) * t,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace

SettingsTabButton::SettingsTabButton(const QString& label, bool selected, QWidget* parent)
    : QPushButton(label, parent), selected_(selected), decoration_(selected ? 1.0 : 0.0), fade_(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFlat(true);
  setProperty("selected", selected);
  fade_->setDuration(kFadeMs);
  fade_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    decoration_ = value.toDouble();
    update();
  });
}

void SettingsTabButton::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  setProperty("selected", selected);
  fade_->stop();
  // Starts from what is on show, so deselecting at 0.6 fades from 0.6 to 0 without a jump to 1
  // first.
  fade_->setStartValue(decoration_);
  fade_->setEndValue(selected ? 1.0 : 0.0);
  fade_->start();
}

QFont SettingsTabButton::labelFont() const {
  QFont font = this->font();
  font.setWeight(decoration_ >= 0.5 ? QFont::DemiBold : QFont::Medium);
  return font;
}

QSize SettingsTabButton::sizeHint() const {
  // Measured at the heavier weight whatever the state, so a change of selection doesn't alter the
  // hint. The 32 and 24 are twice the 16 and 12 that paintEvent insets the label by.
  QFont bold = font();
  bold.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(bold);
  return QSize(metrics.horizontalAdvance(text()) + 32, metrics.height() + 24);
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  const QColor idle = cs.onSurfaceVariant.isValid() ? cs.onSurfaceVariant : cs.onSurface;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (decoration_ > 0) {
    QColor fill = cs.primary;
    fill.setAlphaF(0.1 * decoration_);
    QColor border = cs.primary;
    border.setAlphaF(0.3 * decoration_);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1-pixel pen on whole pixels and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  p.setFont(labelFont());
  p.setPen(mixed(idle, cs.primary, decoration_));
  p.drawText(rect().adjusted(16, 12, -16, -12), Qt::AlignCenter, text());
  if (hasFocus()) {
    QColor ring = cs.primary;
    ring.setAlphaF(0.6);
    p.setPen(QPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
  }
}

}  // namespace vorta
