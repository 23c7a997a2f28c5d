/*
 * Keeps one project's custom field definitions as a list of shared objects and sends each change
 * to the service before touching that list. Every change copies the ids it needs, awaits the
 * session's client and the request, and then, if the notifier still lives, reads the list afresh
 * and sets a new state. A failed request leaves the coroutine at its await, so the code that
 * changes the list isn't reached. Renaming edits the shared definition itself, while creating and
 * deleting change which pointers the list holds.
 */
#include "vorta/providers/custom_field_providers.h"

#include <QPointer>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/clock.h"
#include "vorta/providers/module_session.h"
#include "vorta/services/custom_field_api.h"
#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

namespace {
// Thrown inside a coroutine, the error is kept in the task and reaches the caller when the task is
// awaited.
std::shared_ptr<CustomFieldDefinition> requireDefinition(const std::shared_ptr<CustomFieldDefinition>& definition) {
  if (!definition) throw ArgumentError(QStringLiteral("definition must not be null"));
  return definition;
}
}  // namespace

QCoro::Task<CustomFieldList> CustomFieldsNotifier::build(Ref& ref) {
  // Copied into the coroutine's own frame, so that after a suspension the id doesn't depend on the
  // notifier still being there.
  const QString projectId = projectId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const CustomFieldApi api(http);
  const QList<CustomFieldDefinition> fields = co_await api.list(projectId);
  CustomFieldList out;
  // Each definition gets its own shared object, which lets renameField change one in place for
  // everyone who holds it.
  for (const CustomFieldDefinition& field : fields) out.push_back(std::make_shared<CustomFieldDefinition>(field));
  co_return CustomFieldList(out);
}

CustomFieldList CustomFieldsNotifier::currentList() const {
  const CustomFieldList* shown = state().valueOrNull();
  return shown ? *shown : CustomFieldList();
}

// Keys 3, none and 7 give 8. A missing key counts as 0, and the search starts at 0, so a list with
// only missing or negative keys gives 1. Null entries are ignored.
qint64 CustomFieldsNotifier::nextOrderKey(const CustomFieldList& fields) {
  if (fields.isEmpty()) return 0;
  qint64 largest = 0;
  for (const auto& field : fields) {
    if (field) largest = std::max(largest, field->orderKey.value_or(0));
  }
  return largest + 1;
}

QCoro::Task<std::shared_ptr<CustomFieldDefinition>> CustomFieldsNotifier::createField(CustomFieldType type,
                                                                                      QString name,
                                                                                      QList<CustomFieldOption> options) {
  const QString projectId = projectId_;
  QPointer<CustomFieldsNotifier> self(this);
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["fieldType"] = toWire(type).toStdString();
  // Computed before the first await, so the key follows the list as it is at the time of the call,
  // not when the reply arrives.
  body["orderKey"] = nextOrderKey(currentList());
  body["assessment"] = idRef(projectId);
  if (!options.isEmpty()) {
    Json encoded = Json::array();
    for (const CustomFieldOption& option : options) encoded.push_back(option.toJson());
    body["options"] = encoded.dump();
  }
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const CustomFieldApi api(http);
  auto created = std::make_shared<CustomFieldDefinition>(co_await api.create(projectId, std::move(body)));
  if (self) {
    // The list is read again after the reply, so changes set while the request was running are
    // kept.
    CustomFieldList fields = self->currentList();
    fields.push_back(created);
    self->setState(AsyncValue<CustomFieldList>::data(std::move(fields)));
  }
  co_return std::shared_ptr<CustomFieldDefinition>(created);
}

QCoro::Task<> CustomFieldsNotifier::renameField(std::shared_ptr<CustomFieldDefinition> definition, QString newName) {
  const QString fieldId = requireDefinition(definition)->id;
  const QString projectId = projectId_;
  QPointer<CustomFieldsNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const CustomFieldApi api(http);
  Json changes = jsonWith("name", newName.toStdString());
  const CustomFieldDefinition renamed = co_await api.update(projectId, fieldId, std::move(changes));
  // Only the object passed in is updated. The state set next holds the same pointers as before, so
  // the list shows the new name when this object is one of its entries.
  definition->updateFromJson(renamed.toJson());
  if (self) self->setState(AsyncValue<CustomFieldList>::data(self->currentList()));
}

QCoro::Task<> CustomFieldsNotifier::deleteField(std::shared_ptr<CustomFieldDefinition> definition) {
  const QString fieldId = requireDefinition(definition)->id;
  const QString projectId = projectId_;
  QPointer<CustomFieldsNotifier> self(this);
  const QString now = Clock::global().now().toUtc().toIso8601();
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const CustomFieldApi api(http);
  Json changes = jsonWith("deletedAt", now.toStdString());
  co_await api.update(projectId, fieldId, std::move(changes));
  if (!self) co_return;
  CustomFieldList fields = self->currentList();
  // Matched by id rather than by pointer, so the entry also goes when the caller holds another
  // copy of the definition. Null entries stay.
  fields.removeIf([&](const auto& entry) { return entry && entry->id == fieldId; });
  self->setState(AsyncValue<CustomFieldList>::data(std::move(fields)));
}

const ControllerProviderFamily<CustomFieldsNotifier, QString> customFieldsProvider(
    QStringLiteral("customFieldsProvider"),
    [](const QString& projectId) { return std::make_unique<CustomFieldsNotifier>(projectId); }, Lifetime::KeepAlive);

}  // namespace vorta
