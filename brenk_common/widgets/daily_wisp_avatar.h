#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "brenk_common/utils/clock.h"

namespace brenk {

// The assistant persona's picture of the day: eleven drawings, one per day of the month
// modulo 11.
class DailyWisp {
 public:
  // The asset for a date (day of the month modulo 11), as "assets/images/wisps/….png".
  static QString assetPathFor(const QDate& date);
  // The asset for today's local date on the global clock.
  static QString todayAssetPath();
  // The resource path of an asset of the common library.
  static QString resourcePath(const QString& assetPath);
  // Time from a local moment to the next local midnight (the start of the next calendar day).
  static std::chrono::milliseconds untilNextMidnight(const QDateTime& localNow);
};

// The persona avatar, 48 × 48, the picture scaled to cover the square and clipped to a circle.
// It switches at local midnight and whenever the program comes back to the foreground.
class DailyWispAvatar : public QWidget {
  Q_OBJECT

 public:
  explicit DailyWispAvatar(QWidget* parent = nullptr);

  const QString& assetPath() const { return assetPath_; }
  // When the midnight timer fires next (tests).
  std::chrono::milliseconds midnightTimerInterval() const { return std::chrono::milliseconds(timer_.interval()); }
  bool midnightTimerActive() const { return timer_.isActive(); }
  // Recomputes the picture and re-arms the midnight timer.
  void refresh();
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void scheduleMidnightTimer();

  QString assetPath_;
  QPixmap pixmap_;
  QTimer timer_;
};

}  // namespace brenk
