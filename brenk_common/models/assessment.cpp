#include "brenk_common/models/assessment.h"

namespace brenk {

namespace {
QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
}  // namespace

Assessment Assessment::fromJson(const Json& json) {
  Assessment a;
  a.readBaseWithStatus(json);
  a.name = json::optionalString(json, "name");
  a.description = json::optionalString(json, "description");
  a.summary = json::optionalString(json, "summary");
  a.category = json::optionalString(json, "category");
  return a;
}

Json Assessment::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "name", name);
  json::putString(out, "description", description);
  json::putString(out, "summary", summary);
  json::putString(out, "category", category);
  return out;
}

FieldMap Assessment::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), opt(name));
  out.insert(QStringLiteral("description"), opt(description));
  out.insert(QStringLiteral("summary"), opt(summary));
  out.insert(QStringLiteral("category"), opt(category));
  return out;
}

}  // namespace brenk
