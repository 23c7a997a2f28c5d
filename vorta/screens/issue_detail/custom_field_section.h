#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"

class QToolButton;
class QVBoxLayout;

namespace vorta {

// The "FIELDS" block of an issue: one row per custom field of the project (its name, the editor
// of the issue's value, a menu to rename or delete the field) and an add button that runs the
// type picker and the create dialog. Nothing at all while the fields load or when they failed.
// A value change is saved through the issue's detail holder without waiting.
class CustomFieldSection : public QWidget {
  Q_OBJECT
 public:
  CustomFieldSection(brenk::ProviderContainer& container, QString projectId, std::shared_ptr<brenk::LineItem> issue,
                     QWidget* parent = nullptr);
  void setIssue(std::shared_ptr<brenk::LineItem> issue);
  QToolButton* addButton() const { return add_; }
  // The editor of a field's row, while shown.
  QWidget* editorOf(const QString& fieldId) const;
  QToolButton* menuButtonOf(const QString& fieldId) const;

  // The row menu's two actions (each asks first).
  QCoro::Task<> renameField(std::shared_ptr<brenk::CustomFieldDefinition> definition);
  QCoro::Task<> deleteField(std::shared_ptr<brenk::CustomFieldDefinition> definition);

 private:
  void rebuild();
  QWidget* buildRow(const std::shared_ptr<brenk::CustomFieldDefinition>& definition, QWidget* parent);
  QWidget* buildEditor(const std::shared_ptr<brenk::CustomFieldDefinition>& definition, QWidget* parent);
  void showMenu(const std::shared_ptr<brenk::CustomFieldDefinition>& definition, QToolButton* button);

  brenk::ProviderContainer& container_;
  QString projectId_;
  std::shared_ptr<brenk::LineItem> issue_;
  QVBoxLayout* column_ = nullptr;
  QToolButton* add_ = nullptr;
  QStringList shownShape_{QStringLiteral("\nunset")};
  QHash<QString, QPointer<QWidget>> editors_;
  QHash<QString, QPointer<QToolButton>> menus_;
  brenk::ProviderSubscription definitions_;
};

// "Rename field" with the name filled in: the trimmed answer, or none.
QCoro::Task<std::optional<QString>> askFieldName(QWidget* context, QString current);
// "Delete field": true only for "Delete".
QCoro::Task<bool> confirmFieldDelete(QWidget* context, QString name);

}  // namespace vorta
