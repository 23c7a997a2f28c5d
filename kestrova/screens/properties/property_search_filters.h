#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The search and filter row above the property tabs: the search text (written to the shared
// search value at every change) and, on wide screens, the type and status drop-downs, which
// show and write the shared filter values.
class PropertiesSearchFilters : public QWidget {
  Q_OBJECT

 public:
  PropertiesSearchFilters(brenk::ProviderContainer& container, bool compact, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QComboBox* typeBox() const { return type_; }      // none on compact screens
  QComboBox* statusBox() const { return status_; }  // none on compact screens

 private:
  brenk::ProviderContainer& container_;
  QLineEdit* search_;
  QComboBox* type_ = nullptr;
  QComboBox* status_ = nullptr;
  brenk::ProviderSubscription typeWatch_;
  brenk::ProviderSubscription statusWatch_;
};

// "Filter Properties": the type and status drop-downs, each choice written to the shared value
// at once; "Reset" puts both back to "all" and closes, "Apply" only closes. A centred dialog on
// wide screens, a full page below 768 pixels.
class FilterDialog : public QDialog {
  Q_OBJECT

 public:
  FilterDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QComboBox* typeBox() const { return type_; }
  QComboBox* statusBox() const { return status_; }
  bool isFullPage() const { return fullPage_; }

 private:
  brenk::ProviderContainer& container_;
  QComboBox* type_;
  QComboBox* status_;
  bool fullPage_;
};

// A combo box of filter choices (value as item data) showing `current`.
QComboBox* filterChoiceBox(bool typeChoices, bool inDialog, const QString& current, QWidget* parent = nullptr);

}  // namespace kestrova
