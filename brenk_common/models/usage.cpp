#include "brenk_common/models/usage.h"

namespace brenk {

namespace {
template <typename T>
QVariant opt(const std::optional<T>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}
}  // namespace

Usage Usage::fromJson(const Json& json) {
  Usage u;
  u.readId(json);
  u.cacheCreationInputTokens = json::optionalInt(json, "cacheCreationInputTokens");
  u.cacheReadInputTokens = json::optionalInt(json, "cacheReadInputTokens");
  u.inputTokens = json::optionalInt(json, "inputTokens");
  u.outputTokens = json::optionalInt(json, "outputTokens");
  u.maxTokens = json::optionalInt(json, "maxTokens");
  u.thinkingBudget = json::optionalInt(json, "thinkingBudget");
  u.duration = json::optionalDouble(json, "duration");
  u.cost = json::optionalDouble(json, "cost");
  u.temperature = json::optionalDouble(json, "temperature");
  u.taskType = json::optionalString(json, "taskType");
  u.modelName = json::optionalString(json, "modelName");
  u.reasoning = json::optionalString(json, "reasoning");
  u.createdAt = parseDateTime(json::optionalString(json, "createdAt"));
  u.updatedAt = parseDateTime(json::optionalString(json, "updatedAt"));
  return u;
}

Json Usage::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  json::putValue(out, "cacheCreationInputTokens", cacheCreationInputTokens);
  json::putValue(out, "cacheReadInputTokens", cacheReadInputTokens);
  json::putValue(out, "inputTokens", inputTokens);
  json::putValue(out, "outputTokens", outputTokens);
  json::putValue(out, "maxTokens", maxTokens);
  json::putValue(out, "thinkingBudget", thinkingBudget);
  json::putValue(out, "duration", duration);
  json::putValue(out, "cost", cost);
  json::putValue(out, "temperature", temperature);
  json::putString(out, "taskType", taskType);
  json::putString(out, "modelName", modelName);
  json::putDateTime(out, "createdAt", createdAt);
  json::putDateTime(out, "updatedAt", updatedAt);
  json::putString(out, "reasoning", reasoning);
  return out;
}

FieldMap Usage::toMap() const {
  FieldMap out{{QStringLiteral("id"), id}};
  out.insert(QStringLiteral("cacheCreationInputTokens"), opt(cacheCreationInputTokens));
  out.insert(QStringLiteral("cacheReadInputTokens"), opt(cacheReadInputTokens));
  out.insert(QStringLiteral("inputTokens"), opt(inputTokens));
  out.insert(QStringLiteral("outputTokens"), opt(outputTokens));
  out.insert(QStringLiteral("maxTokens"), opt(maxTokens));
  out.insert(QStringLiteral("thinkingBudget"), opt(thinkingBudget));
  out.insert(QStringLiteral("duration"), opt(duration));
  out.insert(QStringLiteral("cost"), opt(cost));
  out.insert(QStringLiteral("temperature"), opt(temperature));
  out.insert(QStringLiteral("taskType"), opt(taskType));
  out.insert(QStringLiteral("modelName"), opt(modelName));
  out.insert(QStringLiteral("reasoning"), opt(reasoning));
  out.insert(QStringLiteral("createdAt"), opt(createdAt));
  out.insert(QStringLiteral("updatedAt"), opt(updatedAt));
  return out;
}

}  // namespace brenk
