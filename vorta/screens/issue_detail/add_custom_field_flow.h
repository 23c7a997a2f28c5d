#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_card.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vorta {

// "Field type": one row per field type with its icon and label; in a bottom sheet it ends in
// "Cancel".
class FieldTypePickerContent : public QWidget {
  Q_OBJECT
 public:
  FieldTypePickerContent(bool inSheet, std::function<void(std::optional<brenk::CustomFieldType>)> done,
                         QWidget* parent = nullptr);
};

// "New <type> field": the name and, for select types, the options (each with a fresh id);
// "Create" adds the field to the project and closes with it; a failure is logged and leaves
// everything as entered.
class CreateFieldDialog : public brenk::AppCard {
  Q_OBJECT
 public:
  CreateFieldDialog(brenk::ProviderContainer& container, QString projectId, brenk::CustomFieldType type,
                    std::function<void(std::optional<std::shared_ptr<brenk::CustomFieldDefinition>>)> done,
                    QWidget* parent = nullptr);
  QLineEdit* nameInput() const { return name_; }
  QLineEdit* optionInput() const { return option_; }
  QPushButton* createButton() const { return create_; }
  const QList<brenk::CustomFieldOption>& options() const { return options_; }
  bool isSubmitting() const { return submitting_; }
  void addOption();
  void removeOption(int index);
  void submit();

 private:
  void showOptions();
  void setSubmitting(bool submitting);

  brenk::ProviderContainer& container_;
  QString projectId_;
  brenk::CustomFieldType type_;
  std::function<void(std::optional<std::shared_ptr<brenk::CustomFieldDefinition>>)> done_;
  QList<brenk::CustomFieldOption> options_;
  bool submitting_ = false;
  QLineEdit* name_ = nullptr;
  QLineEdit* option_ = nullptr;
  QVBoxLayout* optionRows_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* create_ = nullptr;
  QWidget* spinner_ = nullptr;
};

// The type picker at the anchor: a bottom sheet on a narrow window, else a popover 240 wide.
QCoro::Task<std::optional<brenk::CustomFieldType>> pickFieldType(QWidget* anchor);
// The type picker, then the create dialog for the picked type: the created field, or none.
QCoro::Task<std::shared_ptr<brenk::CustomFieldDefinition>> showAddCustomFieldFlow(QWidget* anchor,
                                                                                  brenk::ProviderContainer& container,
                                                                                  QString projectId);

}  // namespace vorta
