/*
 * Paints a dialog's card and animates its opening and closing. One progress value from 0 to 1
 * drives both effects: apply() turns it into a scale for the painted box and an opacity for the
 * whole card, and close() plays it backwards before running its callback. The scale affects only
 * the card's own painting, so child widgets keep their size and place.
 */
#include "kestrova/screens/assessments/widgets/damage_dialog_card.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <algorithm>
#include <QPainter>
#include <QVariantAnimation>

#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

// The theme's colour is read once, here; a later theme change needs setFill().
DamageDialogCard::DamageDialogCard(QWidget* parent) : QFrame(parent), fill_(brenk::currentTheme().colorScheme.surface) {
  setObjectName(QStringLiteral("damage_dialog_card"));
}

void DamageDialogCard::setScale(double scale) {
  scale_ = scale;
  update();
}

void DamageDialogCard::setFill(const QColor& fill) {
  fill_ = fill;
  update();
}

void DamageDialogCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  // Moving the centre to the origin and back keeps it fixed: at scale 0.5 a 200-pixel-wide box
  // covers about 50 to 150.
  p.translate(centre);
  p.scale(scale_, scale_);
  p.translate(-centre);
  p.setPen(Qt::NoPen);
  p.setBrush(fill_);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

DialogPopAnimator::DialogPopAnimator(DamageDialogCard* card, double fromScale, QEasingCurve opacityCurve, int durationMs)
    : QObject(card), card_(card), fromScale_(fromScale), opacityCurve_(opacityCurve), durationMs_(durationMs) {
  // animation_ stays null, which is how the other methods recognise the form without animation.
  if (durationMs_ <= 0) return;
  opacity_ = new QGraphicsOpacityEffect(card_);
  card_->setGraphicsEffect(opacity_);
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(durationMs_);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    if (animation_->direction() == QAbstractAnimation::Forward) {
      // Opened: paint the card directly again.
      card_->setGraphicsEffect(nullptr);
      // Removing the effect deleted it, so the pointer must go too; close() makes a new one.
      opacity_ = nullptr;
      return;
    }
    if (then_) {
      // Moved out and cleared first, so the callback runs once and may itself call close() or
      // delete the dialog.
      auto then = std::move(then_);
      then_ = nullptr;
      then();
    }
  });
  // Puts the card in its first frame before open() is called.
  apply(0.0);
}

void DialogPopAnimator::apply(double progress) {
  // The elastic curve overshoots, so the scale passes 1 before settling. From 0.8 it starts at 0.8
  // and ends at 1.
  const double scale = fromScale_ + (1.0 - fromScale_) * QEasingCurve(QEasingCurve::OutElastic).valueForProgress(progress);
  card_->setScale(scale);
  if (opacity_) opacity_->setOpacity(std::clamp(opacityCurve_.valueForProgress(progress), 0.0, 1.0));
}

void DialogPopAnimator::open() {
  if (!animation_) return;
  animation_->setDirection(QAbstractAnimation::Forward);
  animation_->start();
}

void DialogPopAnimator::close(std::function<void()> then) {
  if (!animation_) {
    if (then) then();
    return;
  }
  // Closing again while already closing replaces the earlier callback.
  then_ = std::move(then);
  if (!opacity_) {
    opacity_ = new QGraphicsOpacityEffect(card_);
    card_->setGraphicsEffect(opacity_);
  }
  // A card closed halfway through opening turns round where it is; a stopped animation starts
  // backwards from 1.
  const bool wasRunning = animation_->state() == QAbstractAnimation::Running;
  animation_->setDirection(QAbstractAnimation::Backward);
  if (!wasRunning) animation_->start();
}

bool DialogPopAnimator::isRunning() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

bool handleDamageDialogKey(QKeyEvent* event, const std::function<void()>& cancel, const std::function<void()>& confirm) {
  const int key = event->key();
  // The keypad's Enter is a different key, Key_Enter, and is not taken.
  if (key != Qt::Key_Escape && key != Qt::Key_Return) return false;
  event->accept();
  if (event->isAutoRepeat()) return true;
  if (key == Qt::Key_Escape) {
    cancel();
  } else {
    confirm();
  }
  return true;
}

}  // namespace kestrova
