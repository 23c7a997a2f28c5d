/*
 * Reads and writes a compliance entry as JSON and renders it as a field map and as text, keeping
 * an unset category or status apart from a set one in each form.
 */
#include "brenk_common/models/code_compliance.h"

namespace brenk {

CodeCompliance CodeCompliance::fromJson(const Json& json) {
  CodeCompliance c;
  c.readId(json, false);
  c.code = json::optionalString(json, "code").value_or(QString());
  c.description = json::optionalString(json, "description");
  // Converted only when a text was sent, so an absent category stays none and toJson leaves its
  // key out; the status below works the same way.
  if (auto v = json::optionalString(json, "category")) c.category = complianceCategoryFromString(v);
  if (auto v = json::optionalString(json, "status")) c.status = complianceStatusFromString(v);
  return c;
}

Json CodeCompliance::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["code"] = code.toStdString();
  json::putString(out, "description", description);
  if (category) out["category"] = toWire(*category).toStdString();
  if (status) out["status"] = toWire(*status).toStdString();
  return out;
}

// Holds just these four fields; the id that toJson writes is not among them.
FieldMap CodeCompliance::toMap() const {
  return FieldMap{{QStringLiteral("code"), code},
                  {QStringLiteral("description"), description ? QVariant(*description) : QVariant()},
                  {QStringLiteral("category"), category ? QVariant::fromValue(*category) : QVariant()},
                  {QStringLiteral("status"), status ? QVariant::fromValue(*status) : QVariant()}};
}

QString CodeCompliance::toString() const {
  const QString null = QStringLiteral("null");
  // One arg() call with all four texts fills the places in a single pass, so a "%2" inside the
  // code is not taken for a place marker. The brenk:: prefix is needed because the member toString
  // hides the free functions of that name.
  return QStringLiteral("CodeCompliance(code: %1, description: %2, category: %3, status: %4)")
      .arg(code, description.value_or(null), category ? brenk::toString(*category) : null,
           status ? brenk::toString(*status) : null);
}

}  // namespace brenk
