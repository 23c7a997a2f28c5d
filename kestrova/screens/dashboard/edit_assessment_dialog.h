#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/dashboard/assessment_edit_changes.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kestrova {

// Edits an assessment's name, description, category, weather and inspection date, with the
// name or description rewritten by the language model on request, and saves only what changed
// in one request. A box on wide windows, a full-screen page below 768 pixels.
class EditAssessmentDialog : public QDialog {
  Q_OBJECT

 public:
  EditAssessmentDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> assessment,
                       std::function<void()> onUpdated, QWidget* parent = nullptr);
  // Opens the dialog over `parent` without waiting for it.
  static EditAssessmentDialog* open(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> assessment,
                                    std::function<void()> onUpdated, QWidget* parent);

  bool isFullScreenPage() const { return fullScreen_; }
  bool isBusy() const { return saving_ || rewritingName_ || rewritingDescription_; }
  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QComboBox* categoryBox() const { return category_; }
  QComboBox* weatherBox() const { return weather_; }
  QPushButton* saveButton() const { return save_; }
  QToolButton* rewriteNameButton() const { return rewriteName_; }
  QToolButton* rewriteDescriptionButton() const { return rewriteDescription_; }
  // The open date picker, if any.
  QDialog* datePicker() const { return picker_; }
  std::optional<brenk::DateTime> selectedDate() const { return selectedDate_; }
  void setSelectedDate(std::optional<brenk::DateTime> date);
  QString dateText() const;
  // What the form holds now.
  AssessmentEditValues values() const;

  void selectDate();
  void handleSave();
  void rewriteName();
  void rewriteDescription();

 private:
  QWidget* buildForm();
  QWidget* sectionTitle(char16_t glyph, const QString& text, QWidget* parent);
  void refreshBusy();
  QCoro::Task<> save();
  QCoro::Task<> rewrite(bool nameField);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Assessment> assessment_;
  std::function<void()> onUpdated_;
  bool fullScreen_ = false;
  bool saving_ = false;
  bool rewritingName_ = false;
  bool rewritingDescription_ = false;
  std::optional<brenk::DateTime> selectedDate_;
  QLineEdit* name_ = nullptr;
  QLabel* nameError_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QComboBox* category_ = nullptr;
  QComboBox* weather_ = nullptr;
  QPushButton* date_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QList<QToolButton*> closers_;
  QToolButton* rewriteName_ = nullptr;
  QToolButton* rewriteDescription_ = nullptr;
  QWidget* nameRing_ = nullptr;
  QWidget* descriptionRing_ = nullptr;
  QWidget* saveRing_ = nullptr;
  QDialog* picker_ = nullptr;
};

}  // namespace kestrova
