#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace kestrova {

enum class ToastKind { success, info, warning, error };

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

  void show(const QString& text, ToastKind kind, int seconds);
  // The texts on show, newest first (for tests).
  QStringList texts() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void dismiss(QWidget* toast);

  QList<QPointer<QWidget>> toasts_;
};

// Toasts shown in the context's window; every toast is also handed to the user-notification
// logger with the source "kestrova.toast" (which records warnings and errors).
void showToast(QWidget* context, const QString& text, ToastKind kind, int seconds = 4);
void showSuccessToast(QWidget* context, const QString& text);
void showInfoToast(QWidget* context, const QString& text);
void showWarningToast(QWidget* context, const QString& text);
void showErrorToast(QWidget* context, const QString& text);  // 5 s

}  // namespace kestrova
