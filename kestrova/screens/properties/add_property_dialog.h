#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/properties/property_wizard_form.h"
#include "kestrova/services/shared/debouncer.h"

namespace kestrova {

class AddressTextField;
class ModernTextField;
class PropertySummaryCard;
class PropertyTypeSelector;
class WizardHeader;

// The three-step wizard that adds a property: "Basic Info" (name, address with search, type),
// "Details" (size, year built, rooms, room height, description) and "Insurance" (insurer,
// policy, insured value and a summary). "Next" runs the step's check; "Create Property" creates
// the property through the properties holder (and then stores the description), closes and
// shows "Property created successfully!"; a failure keeps the wizard on its last step with
// every value. A dialog on wide windows, a full page below 768 pixels.
class AddPropertyDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddPropertyDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr,
                             Debouncer::Options addressDebounce = {});

  static AddPropertyDialog* open(brenk::ProviderContainer& container, QWidget* context);

  int currentStep() const { return step_; }
  bool isBusy() const { return busy_; }
  bool isFullPage() const { return fullPage_; }
  const properties::PropertyWizardForm& form() const { return form_; }

  // The step's fields, for tests and the owner.
  ModernTextField* textField(const QString& label) const;
  AddressTextField* addressField() const { return address_; }
  PropertyTypeSelector* typeSelector() const { return type_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  PropertySummaryCard* summaryCard() const { return summary_; }
  WizardHeader* header() const { return header_; }
  QPushButton* nextButton() const { return main_; }
  QPushButton* backButton() const { return back_; }
  QLabel* mobileStepLine() const { return stepLine_; }

 private:
  QWidget* buildBasicInfoStep();
  QWidget* buildDetailsStep();
  QWidget* buildInsuranceStep();
  QWidget* stepPage(const QString& heading, const QString& line, QWidget* content);
  void readFields();
  void writeFields();
  void refresh();
  void refreshSummary();
  void next();
  void previous();
  QCoro::Task<> create();

  brenk::ProviderContainer& container_;
  properties::PropertyWizardForm form_;
  int step_ = 0;
  bool busy_ = false;
  bool fullPage_ = false;
  WizardHeader* header_ = nullptr;
  QLabel* stepLine_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QList<ModernTextField*> fields_;
  AddressTextField* address_ = nullptr;
  PropertyTypeSelector* type_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  PropertySummaryCard* summary_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* main_ = nullptr;
  QWidget* mainRing_ = nullptr;
  Debouncer::Options addressDebounce_;
};

}  // namespace kestrova
