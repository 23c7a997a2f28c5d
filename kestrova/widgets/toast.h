#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QWidget>
#include <chrono>

namespace kestrova {

enum class ToastKind { success, info, warning, error };

// Toasts: short messages at the top right of the window of `context` (its `ToastOverlay`),
// newest on top; they last 4 s, errors 5 s. Every toast is also handed to the
// user-notification logger with the source "kestrova.toast" (which records warnings and
// errors). A null context shows nothing but still logs and signals.
void showToast(QWidget* context, ToastKind kind, const QString& message);
inline void showSuccessToast(QWidget* context, const QString& message) { showToast(context, ToastKind::success, message); }
inline void showInfoToast(QWidget* context, const QString& message) { showToast(context, ToastKind::info, message); }
inline void showWarningToast(QWidget* context, const QString& message) { showToast(context, ToastKind::warning, message); }
inline void showErrorToast(QWidget* context, const QString& message) { showToast(context, ToastKind::error, message); }

// A toast's fill (the kind's colour in the current theme) and the colour of its text and
// symbol: white or near-black, whichever reads better on the fill.
struct ToastColors {
  QColor fill;
  QColor foreground;
};
ToastColors toastColors(ToastKind kind);

// How long a toast of the kind stays.
std::chrono::milliseconds toastDuration(ToastKind kind);

// Announces every toast shown (tests and the window's own accessibility hooks follow it).
class ToastCenter : public QObject {
  Q_OBJECT

 public:
  static ToastCenter& instance();

 signals:
  void toastShown(kestrova::ToastKind kind, const QString& message);

 private:
  ToastCenter() = default;
};

// The window's toasts: at the top right, 400 wide, newest on top, at most 10 at once; each
// fades in over 300 ms, shows its text (up to 2 lines) in the kind's colour and closes after
// its time or on a click.
class ToastOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 400;
  static constexpr int kMaxToasts = 10;

  explicit ToastOverlay(QWidget* window);
  // The overlay of the context's window, made on first use.
  static ToastOverlay* of(QWidget* context);

  void show(const QString& text, ToastKind kind, std::chrono::milliseconds duration);
  // The texts on show, newest first (for tests).
  QStringList texts() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void dismiss(QWidget* toast);

  QList<QPointer<QWidget>> toasts_;
};

}  // namespace kestrova
