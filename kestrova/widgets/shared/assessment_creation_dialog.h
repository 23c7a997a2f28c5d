#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/widgets/shared/address_text_field.h"
#include "kestrova/widgets/shared/property_type_selector.h"
#include "kestrova/services/shared/assessment_creation_context.h"
#include "kestrova/services/shared/assessment_creation_flow.h"
#include "kestrova/services/shared/property_section_model.h"
#include "kestrova/widgets/shared/details_mode_toggle.h"

namespace kestrova {

// The property part of the creation form: for a standalone creation the drop-down of the
// user's properties, then the fields that describe the property (name beside its type, the
// address with search, size and year, bedrooms and bathrooms, room height), stacked on narrow
// screens. Edits go to the section's model.
class InlinePropertySection : public QWidget {
  Q_OBJECT

 public:
  InlinePropertySection(PropertySectionModel& model, AssessmentCreationFlow& flow, bool standalone, bool narrow,
                        QWidget* parent = nullptr);

  // Shows the model's values in the fields.
  void refreshFields();
  // Shows the property list's state (loading, failed, the list).
  void refreshProperties();

  QComboBox* propertySelector() const { return selector_; }
  QLabel* propertiesError() const { return propertiesError_; }
  QLineEdit* nameField() const { return name_; }
  AddressTextField* addressField() const { return address_; }
  QLineEdit* sizeField() const { return size_; }
  QLineEdit* yearField() const { return year_; }
  QLineEdit* bedroomsField() const { return bedrooms_; }
  QLineEdit* bathroomsField() const { return bathrooms_; }
  QLineEdit* roomHeightField() const { return roomHeight_; }
  PropertyTypeSelector* typeSelector() const { return type_; }

 signals:
  // A property was chosen in the drop-down (none: "-- Create New Property --").
  void propertyChosen(std::shared_ptr<const brenk::Property> property);

 private:
  QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& label, const QString& hint,
                      QString PropertySectionModel::*target);

  PropertySectionModel& model_;
  AssessmentCreationFlow& flow_;
  QComboBox* selector_ = nullptr;
  QWidget* propertiesLoading_ = nullptr;
  QLabel* propertiesError_ = nullptr;
  QLineEdit* name_ = nullptr;
  AddressTextField* address_ = nullptr;
  QLineEdit* size_ = nullptr;
  QLineEdit* year_ = nullptr;
  QLineEdit* bedrooms_ = nullptr;
  QLineEdit* bathrooms_ = nullptr;
  QLineEdit* roomHeight_ = nullptr;
  PropertyTypeSelector* type_ = nullptr;
};

// "Create New Assessment": the name, the type with its introduction, the colleagues to give
// admin access, and optional details (description, property, inspection date, weather). Creates
// the assessment (a described property first), shares it, and closes with it. Once created the
// assessment is the dialog's result however the dialog is left: a failed sharing keeps the
// dialog open with "Finish", and leaving it then still hands the created assessment back.
class AssessmentCreationDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kNarrowWidth = 768;

  AssessmentCreationDialog(brenk::ProviderContainer& container, AssessmentCreationContext context,
                           std::function<void(std::shared_ptr<brenk::Assessment>)> onCreated,
                           QWidget* parent = nullptr);
  ~AssessmentCreationDialog() override;

  // Opens the dialog modally (a click outside does not close it); the created assessment, or
  // null when none was created.
  static QCoro::Task<std::shared_ptr<brenk::Assessment>> show(
      QWidget* context, brenk::ProviderContainer& container, AssessmentCreationContext creation,
      std::function<void(std::shared_ptr<brenk::Assessment>)> onCreated);

  // The created assessment (also after "Cancel" or a close button), else null.
  std::shared_ptr<brenk::Assessment> createdAssessment() const { return flow_->createdAssessment(); }
  AssessmentCreationFlow& flow() const { return *flow_; }
  PropertySectionModel& propertyModel() { return property_; }
  brenk::AssessmentType selectedType() const { return type_; }
  bool detailsShown() const { return detailsShown_; }
  bool isNarrow() const { return narrow_; }
  QString subtitle() const;

  QLineEdit* nameField() const { return name_; }
  QWidget* typeCard(brenk::AssessmentType type) const;
  QLabel* introductionTitle() const { return introTitle_; }
  QLabel* errorBanner() const { return errorText_; }
  QWidget* shareList() const { return shareList_; }
  QList<QCheckBox*> shareTicks() const { return shareTicks_; }
  QLabel* shareMessage() const { return shareMessage_; }
  DetailsModeToggle* detailsToggle() const { return toggle_; }
  QWidget* details() const { return details_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QLineEdit* weatherField() const { return weather_; }
  QDateEdit* dateField() const { return date_; }
  InlinePropertySection* propertySection() const { return section_; }
  QPushButton* primaryButton() const { return primary_; }
  QPushButton* cancelButton() const { return cancel_; }
  QToolButton* closeButton() const { return close_; }

  void selectType(brenk::AssessmentType type);
  void setDetailsShown(bool shown);
  // "Create Assessment" or "Finish", whichever the button offers.
  QCoro::Task<> runPrimary();

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void initializeFromContext();
  QWidget* buildHeader();
  QWidget* buildForm();
  QWidget* buildTypeCards();
  QWidget* buildIntroduction();
  QWidget* buildShareSection();
  QWidget* buildDetails();
  void refreshShareSection();
  void refreshIntroduction();
  void refreshState();
  void layoutTypeCards();
  void onPropertyChosen(std::shared_ptr<const brenk::Property> property);
  AssessmentForm formValues() const;

  brenk::ProviderContainer& container_;
  AssessmentCreationContext context_;
  std::function<void(std::shared_ptr<brenk::Assessment>)> onCreated_;
  AssessmentCreationFlow* flow_;
  PropertySectionModel property_;
  brenk::AssessmentType type_ = brenk::AssessmentType::damageAssessment;
  bool detailsShown_ = false;
  bool narrow_ = false;
  bool open_ = true;

  QLineEdit* name_ = nullptr;
  QWidget* typeHost_ = nullptr;
  QGridLayout* typeGrid_ = nullptr;
  QList<QWidget*> typeCards_;
  QWidget* intro_ = nullptr;
  QLabel* introIcon_ = nullptr;
  QLabel* introTitle_ = nullptr;
  QLabel* introDescription_ = nullptr;
  QList<QLabel*> introBullets_;
  QWidget* errorBanner_ = nullptr;
  QLabel* errorText_ = nullptr;
  QVBoxLayout* shareBody_ = nullptr;
  QWidget* shareContent_ = nullptr;
  QWidget* shareList_ = nullptr;
  QLabel* shareMessage_ = nullptr;
  QList<QCheckBox*> shareTicks_;
  DetailsModeToggle* toggle_ = nullptr;
  QWidget* details_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLineEdit* weather_ = nullptr;
  QDateEdit* date_ = nullptr;
  InlinePropertySection* section_ = nullptr;
  QPushButton* primary_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace kestrova
