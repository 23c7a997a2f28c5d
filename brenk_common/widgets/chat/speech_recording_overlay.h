#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace brenk {

// Elapsed whole seconds as minutes and seconds, each at least two digits: 7 → "00:07",
// 135 → "02:15", 6000 → "100:00".
QString speechTimerLabel(int elapsedSeconds);
// Whether a point of an area lies in the "Cancel" zone: the left half of its bottom 100 px.
bool isInSpeechCancelZone(const QPointF& position, const QSizeF& area);

// The full-window view while the user holds the speech button: a scrim, the green card with
// the level bars and the elapsed time, the hint text and the "Cancel" and "Send" zones.
class SpeechRecordingOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBarCount = 12;

  // Covers `window` and follows its size; `onCancel` runs when "Cancel" is tapped.
  SpeechRecordingOverlay(QWidget* window, std::function<void()> onCancel);

  void setLevels(const QList<double>& levels);
  void setCancelArmed(bool armed);
  void setElapsedSeconds(int seconds);
  bool cancelArmed() const { return cancelArmed_; }
  int elapsedSeconds() const { return elapsedSeconds_; }
  // Whether the bars and the zones stand still (no move to new levels or a zone's fade running).
  bool isSettled() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRectF cardRect() const;
  QRectF zoneRect(bool cancelZone) const;
  void paintZone(QPainter& painter, bool cancelZone, double activeShare);

  std::function<void()> onCancel_;
  QList<double> fromLevels_;
  QList<double> toLevels_;
  QVariantAnimation levelAnimation_;
  QVariantAnimation zoneAnimation_;  // 1: the cancel zone active, 0: the send zone
  bool cancelArmed_ = false;
  int elapsedSeconds_ = 0;
};

}  // namespace brenk
