#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vorta {

// What an editor hands its row: the new value, or none to clear the field.
using FieldSaveAction = std::function<void(std::optional<brenk::Json>)>;

// The value as small text ("—" dimmed without one); a click edits it in place in a focused
// input with "Cancel" (puts the stored value back) and "Save" (Enter too).
class InlineFieldEditor : public QWidget {
  Q_OBJECT
 public:
  bool isEditing() const { return editing_; }
  QLineEdit* input() const { return input_; }
  QLabel* valueLabel() const { return label_; }
  void startEditing();
  void save();
  void cancel();

 protected:
  InlineFieldEditor(QString shown, bool numeric, FieldSaveAction onSave, QWidget* parent);
  // The answer for the typed text; none (and editing goes on) when it cannot be saved.
  virtual std::optional<std::optional<brenk::Json>> valueFor(const QString& text) const = 0;

 private:
  void showMode();

  QString shown_;
  FieldSaveAction onSave_;
  bool editing_ = false;
  QStackedWidget* modes_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* input_ = nullptr;
};

// TEXT: the trimmed text, none when blank.
class CustomFieldTextEditor : public InlineFieldEditor {
  Q_OBJECT
 public:
  CustomFieldTextEditor(std::optional<QString> value, FieldSaveAction onSave, QWidget* parent = nullptr);

 protected:
  std::optional<std::optional<brenk::Json>> valueFor(const QString& text) const override;
};

// NUMBER: only digits, "." and "-" can be typed; the text read as a decimal number, none when
// blank. A text that does not read as a number is not saved and stays in the input.
class CustomFieldNumberEditor : public InlineFieldEditor {
  Q_OBJECT
 public:
  CustomFieldNumberEditor(std::optional<brenk::Json> value, FieldSaveAction onSave, QWidget* parent = nullptr);

 protected:
  std::optional<std::optional<brenk::Json>> valueFor(const QString& text) const override;
};

// DATE: the local day ("Mar 7, 2025") and a cross that clears it; a click opens the date dialog
// with the date as due date, and only a changed due date is saved.
class CustomFieldDateEditor : public QWidget {
  Q_OBJECT
 public:
  CustomFieldDateEditor(std::optional<brenk::Json> value, FieldSaveAction onSave, QWidget* parent = nullptr);
  QLabel* valueLabel() const { return label_; }

 private:
  QLabel* label_ = nullptr;
};

// SINGLE_SELECT and MULTI_SELECT: the chosen labels; a click (only with options) opens the
// option popover.
class CustomFieldSelectEditor : public QWidget {
  Q_OBJECT
 public:
  CustomFieldSelectEditor(std::shared_ptr<brenk::CustomFieldDefinition> definition, bool multiple,
                          std::optional<brenk::Json> value, FieldSaveAction onSave, QWidget* parent = nullptr);
  QString displayLabel() const;
  QLabel* valueLabel() const { return label_; }

 private:
  std::shared_ptr<brenk::CustomFieldDefinition> definition_;
  bool multiple_;
  std::optional<brenk::Json> value_;
  QLabel* label_ = nullptr;
};

// PEOPLE: the names of the selected project members ("—" when none is or none has a name); a
// click opens the user picker over the members.
class CustomFieldPeopleEditor : public QWidget {
  Q_OBJECT
 public:
  CustomFieldPeopleEditor(brenk::ProviderContainer& container, QString projectId, std::optional<brenk::Json> value,
                          FieldSaveAction onSave, QWidget* parent = nullptr);
  QLabel* valueLabel() const { return label_; }

 private:
  QLabel* label_ = nullptr;
};

}  // namespace vorta
