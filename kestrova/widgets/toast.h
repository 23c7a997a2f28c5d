#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <chrono>

namespace kestrova {

enum class ToastKind { success, info, warning, error };

// Toasts: short messages at the top right of the window of `context`, without a progress bar,
// stacked newest below; they last 4 s, errors 5 s. Every toast is also handed to the
// user-notification logger with the source "kestrova.toast" (which records warnings and
// errors). A null context shows nothing but still logs and signals.
void showToast(QWidget* context, ToastKind kind, const QString& message);
inline void showSuccessToast(QWidget* context, const QString& message) { showToast(context, ToastKind::success, message); }
inline void showInfoToast(QWidget* context, const QString& message) { showToast(context, ToastKind::info, message); }
inline void showWarningToast(QWidget* context, const QString& message) { showToast(context, ToastKind::warning, message); }
inline void showErrorToast(QWidget* context, const QString& message) { showToast(context, ToastKind::error, message); }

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

}  // namespace kestrova
