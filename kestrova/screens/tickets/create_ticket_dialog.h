#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"

namespace kestrova {

// "New bug report": a title, a description, a severity, steps to reproduce, the expected and
// the actual behaviour, an optional related assessment and files. "Create" packs the bug details
// into the description and raises a "BUG" ticket through the ticket state holder; a failure keeps
// the form as it was and shows "Failed to create ticket: …".
class CreateTicketDialog : public QDialog {
  Q_OBJECT
 public:
  CreateTicketDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QPlainTextEdit* expectedField() const { return expected_; }
  QPlainTextEdit* actualField() const { return actual_; }
  QLineEdit* stepField() const { return stepField_; }
  QLineEdit* assessmentField() const { return assessmentField_; }
  QListWidget* assessmentSuggestions() const { return suggestions_; }
  QPushButton* createButton() const { return create_; }
  const std::optional<QString>& severity() const { return severity_; }
  const QStringList& steps() const { return steps_; }
  const QList<brenk::PickedFile>& pendingFiles() const { return files_; }
  const std::shared_ptr<brenk::Assessment>& relatedAssessment() const { return assessment_; }
  bool isSubmitting() const { return submitting_; }

  void chooseSeverity(const QString& severity);
  void addReproStep();
  void removeReproStep(int index);
  void pickAttachments();
  void submit();

 private:
  void rebuildSeverity();
  void rebuildSteps();
  void rebuildFiles();
  void rebuildAssessmentRow();
  void refreshSuggestions();
  void selectAssessment(const std::shared_ptr<brenk::Assessment>& assessment);
  void setSubmitting(bool submitting);

  brenk::ProviderContainer& container_;
  QLineEdit* title_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QPlainTextEdit* expected_ = nullptr;
  QPlainTextEdit* actual_ = nullptr;
  QLineEdit* stepField_ = nullptr;
  QToolButton* addStep_ = nullptr;
  QPushButton* attach_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* create_ = nullptr;
  QWidget* severityHost_ = nullptr;
  QWidget* severityBody_ = nullptr;
  QWidget* stepsHost_ = nullptr;
  QWidget* stepsBody_ = nullptr;
  QWidget* filesHost_ = nullptr;
  QWidget* filesBody_ = nullptr;
  QWidget* assessmentHost_ = nullptr;
  QWidget* assessmentBody_ = nullptr;
  QLineEdit* assessmentField_ = nullptr;
  QListWidget* suggestions_ = nullptr;
  std::optional<QString> severity_;
  QStringList steps_;
  QList<brenk::PickedFile> files_;
  std::shared_ptr<brenk::Assessment> assessment_;
  QList<std::shared_ptr<brenk::Assessment>> assessments_;
  bool submitting_ = false;
  brenk::ProviderSubscription assessmentsWatch_;
};

}  // namespace kestrova
