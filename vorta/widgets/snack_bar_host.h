#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>

#include "brenk_common/logging/logging.h"

class QLabel;
class QTimer;

namespace brenk {
class ProgressRing;
}

namespace vorta {

// The window's snack bars: one floating bar at a time across the bottom of the window, its
// text in the colour that reads best on its fill; a new bar replaces the one on show, and each
// goes by itself after its time.
class SnackBarHost : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kToastDuration{4000};

  explicit SnackBarHost(QWidget* window);
  // The host of the context's window, made on first use; none without a window.
  static SnackBarHost* of(QWidget* context);

  void show(const QString& text, const QColor& fill, std::chrono::milliseconds duration = kToastDuration);
  // The same with a 16 x 16 spinner before the text, for work that is still running ("Saving
  // plan.pdf..."); the next bar shows without it.
  void showBusy(const QString& text, const QColor& fill, std::chrono::milliseconds duration);
  // The spinner of a busy bar, none while the bar on show is not one.
  brenk::ProgressRing* spinner() const;
  // The text on show (empty when none).
  QString text() const;
  QColor fill() const { return fill_; }
  QColor textColor() const;
  QTimer* dismissTimer() const { return timer_; }
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void place();

  void showBar(const QString& text, const QColor& fill, std::chrono::milliseconds duration, bool busy);

  brenk::ProgressRing* spinner_ = nullptr;
  QLabel* label_ = nullptr;
  QTimer* timer_ = nullptr;
  QColor fill_;
};

// The module's toasts: logged as user notifications with the source "vorta.toast", then shown
// as a snack bar on the theme's error colour (error) or the semantic entries 4 (success),
// 14 (info) and 13 (warning); each goes after 4 seconds.
void showVortaToast(QWidget* context, brenk::UserNotificationSeverity severity, const QString& message);
inline void showErrorToast(QWidget* context, const QString& message) {
  showVortaToast(context, brenk::UserNotificationSeverity::error, message);
}
inline void showSuccessToast(QWidget* context, const QString& message) {
  showVortaToast(context, brenk::UserNotificationSeverity::success, message);
}
inline void showInfoToast(QWidget* context, const QString& message) {
  showVortaToast(context, brenk::UserNotificationSeverity::info, message);
}
inline void showWarningToast(QWidget* context, const QString& message) {
  showVortaToast(context, brenk::UserNotificationSeverity::warning, message);
}

// True when the window of the widget is narrower than 768 pixels.
bool isMobile(const QWidget* widget);

}  // namespace vorta
