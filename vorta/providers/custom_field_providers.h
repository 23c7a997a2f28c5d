#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/providers/providers.h"

namespace vorta {

using CustomFieldList = QList<std::shared_ptr<brenk::CustomFieldDefinition>>;

// A project's custom field definitions. Changes work on the present list (an empty one while
// loading or after an error); failures reach the caller and leave the list as it was.
class CustomFieldsNotifier : public brenk::AsyncController<CustomFieldList> {
 public:
  explicit CustomFieldsNotifier(QString projectId) : projectId_(std::move(projectId)) {}

  QCoro::Task<CustomFieldList> build(brenk::Ref& ref) override;
  // The new field's order key follows the largest present one (0 for the first field); the
  // options go as one JSON text only when there are any. The created definition is appended.
  QCoro::Task<std::shared_ptr<brenk::CustomFieldDefinition>> createField(brenk::CustomFieldType type, QString name,
                                                                         QList<brenk::CustomFieldOption> options = {});
  // The reply's fields are copied into `definition` itself, so views holding it see the new name.
  QCoro::Task<> renameField(std::shared_ptr<brenk::CustomFieldDefinition> definition, QString newName);
  // Marks the definition deleted on the service; every definition with its id leaves the list.
  QCoro::Task<> deleteField(std::shared_ptr<brenk::CustomFieldDefinition> definition);

  // The order key a new field gets after `fields`.
  static qint64 nextOrderKey(const CustomFieldList& fields);

 private:
  CustomFieldList currentList() const;
  QString projectId_;
};

// Keyed by project id; kept for the run.
extern const brenk::ControllerProviderFamily<CustomFieldsNotifier, QString> customFieldsProvider;

}  // namespace vorta
