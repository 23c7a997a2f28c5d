#pragma once

#include <QEasingCurve>
#include <QFrame>
#include <functional>

class QGraphicsOpacityEffect;
class QKeyEvent;
class QVariantAnimation;

namespace kestrova {

// The rounded card of the damage item dialogs, whose painted box can be drawn scaled about its
// centre while it opens and closes.
class DamageDialogCard : public QFrame {
  Q_OBJECT

 public:
  explicit DamageDialogCard(QWidget* parent = nullptr);
  void setScale(double scale);
  double scale() const { return scale_; }
  void setFill(const QColor& fill);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_ = 1.0;
  QColor fill_;
};

// Scales a card from `fromScale` to 1 (elastic out) and fades it in (`opacityCurve`) over the
// duration; closing plays it backwards. A zero duration shows the card at once and runs a
// closing callback at once.
class DialogPopAnimator : public QObject {
  Q_OBJECT

 public:
  DialogPopAnimator(DamageDialogCard* card, double fromScale, QEasingCurve opacityCurve, int durationMs);

  void open();
  void close(std::function<void()> then);
  bool isRunning() const;

 private:
  void apply(double progress);

  DamageDialogCard* card_;
  double fromScale_;
  QEasingCurve opacityCurve_;
  int durationMs_;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  QVariantAnimation* animation_ = nullptr;
  std::function<void()> then_;
};

// The keys of the damage item dialogs: Escape runs `cancel`, Return runs `confirm`; a key held
// down runs neither again. Returns whether the key was one of them (and taken).
bool handleDamageDialogKey(QKeyEvent* event, const std::function<void()>& cancel, const std::function<void()>& confirm);

}  // namespace kestrova
