#pragma once

#include <QString>
#include <QWidget>

#include "brenk_common/error/error_message_area.h"

class QLabel;
class QPushButton;

namespace kestrova {

// The page's error message area: a bar across the bottom of the window of its context, in the
// theme's error colours, with the message and a "Dismiss" action. It stays until dismissed; a
// new message replaces the one on show.
class PageSnackBar : public QWidget, public brenk::ErrorMessageArea {
  Q_OBJECT

 public:
  // The bar of the context's window, made on first use (null without a window).
  static PageSnackBar* of(QWidget* context);

  void showErrorMessage(const QString& text) override;
  void dismiss();
  // The message on show, empty when the bar is hidden.
  QString message() const;
  QPushButton* dismissButton() const { return dismiss_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit PageSnackBar(QWidget* window);
  void place();

  QLabel* text_;
  QPushButton* dismiss_;
};

}  // namespace kestrova
