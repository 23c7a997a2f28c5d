/*
 * Lists, creates and updates the custom field definitions of a project. All three addresses start
 * from the project's "custom-fields" path; update adds the field's id. Bodies go out as the caller
 * built them, with no check of their keys here.
 */
#include "vorta/services/custom_field_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<QList<CustomFieldDefinition>> CustomFieldApi::list(QString projectId) const {
  const QString address = url({"pm", "projects", PathId(projectId, "project id"), "custom-fields"});
  const HttpResponse response = co_await get(address, QStringLiteral("listCustomFields"));
  // Parses the reply itself as the list, with no wrapping object around it.
  co_return reply::strictList<CustomFieldDefinition>(response, &CustomFieldDefinition::fromJson, "custom fields");
}

QCoro::Task<CustomFieldDefinition> CustomFieldApi::create(QString projectId, Json body) const {
  const QString address = url({"pm", "projects", PathId(projectId, "project id"), "custom-fields"});
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("createCustomField"));
  co_return reply::record(response, &CustomFieldDefinition::fromJson, "created custom field");
}

// Needs both ids, since the field is addressed beneath its project. The caller gets the definition
// from the reply, not a merge of `changes` made here.
QCoro::Task<CustomFieldDefinition> CustomFieldApi::update(QString projectId, QString fieldId, Json changes) const {
  const QString address = url(
      {"pm", "projects", PathId(projectId, "project id"), "custom-fields", PathId(fieldId, "custom field id")});
  const HttpResponse response = co_await put(address, std::move(changes), QStringLiteral("updateCustomField"));
  co_return reply::record(response, &CustomFieldDefinition::fromJson, "updated custom field");
}

}  // namespace vorta
