#pragma once

#include <QCoroTask>
#include <QString>

namespace kestrova {

// What a photo upload needs of the view that started it, so the workspace controller stays free
// of widgets: whether the view is still shown (nothing is shown to a view that has gone), the
// basic-assessment limit dialog, and an error message.
class AssessmentUploadView {
 public:
  virtual ~AssessmentUploadView() = default;
  virtual bool isShown() const = 0;
  // Completes when the dialog is closed.
  virtual QCoro::Task<> showImageLimitDialog() = 0;
  virtual void showError(const QString& text) = 0;
};

}  // namespace kestrova
