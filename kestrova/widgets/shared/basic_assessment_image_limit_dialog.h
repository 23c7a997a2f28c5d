#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "kestrova/services/providers/assessment_upload_view.h"

namespace kestrova {

// The alert that a basic assessment holds at most three photos: title "Image limit reached",
// one filled "OK" button.
class BasicAssessmentImageLimitDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BasicAssessmentImageLimitDialog(QWidget* parent = nullptr);
  QPushButton* okButton() const { return ok_; }

 private:
  QPushButton* ok_;
};

// Shows the alert modally over the view's window while the view is shown (else nothing);
// completes when it is closed.
QCoro::Task<> showBasicAssessmentImageLimitDialog(QWidget* view);

// A widget as the view an upload reports to: shown while visible, the alert above, errors as
// error toasts of its window.
class WidgetUploadView : public AssessmentUploadView {
 public:
  explicit WidgetUploadView(QWidget* widget) : widget_(widget) {}
  bool isShown() const override;
  QCoro::Task<> showImageLimitDialog() override;
  void showError(const QString& text) override;

 private:
  QPointer<QWidget> widget_;
};

}  // namespace kestrova
