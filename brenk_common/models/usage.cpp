/*
 * Reads and writes the token counts, cost and settings of one language-model call as JSON and as a
 * field map. Apart from the id, the values are optional and stay unset when the JSON lacks them.
 * The three methods each spell out the key names, so a new field has to be added to all of them.
 */
#include "brenk_common/models/usage.h"
#include "brenk_common/models/record_links.h"

namespace brenk {

Usage Usage::fromJson(const Json& json) {
  Usage u;
  // Only the id is read through the base class. The two timestamps are read by name at the end,
  // which is why a "deletedAt" in the JSON is not taken over.
  u.readId(json);
  u.cacheCreationInputTokens = json::optionalInt(json, "cacheCreationInputTokens");
  u.cacheReadInputTokens = json::optionalInt(json, "cacheReadInputTokens");
  u.inputTokens = json::optionalInt(json, "inputTokens");
  u.outputTokens = json::optionalInt(json, "outputTokens");
  u.maxTokens = json::optionalInt(json, "maxTokens");
  u.thinkingBudget = json::optionalInt(json, "thinkingBudget");
  // These three accept whole numbers as well as fractions: a cost of 1 and a cost of 0.25 both
  // read, whereas a token count of 12.5 is refused.
  u.duration = json::optionalDouble(json, "duration");
  u.cost = json::optionalDouble(json, "cost");
  u.temperature = json::optionalDouble(json, "temperature");
  u.taskType = json::optionalString(json, "taskType");
  u.modelName = json::optionalString(json, "modelName");
  u.reasoning = json::optionalString(json, "reasoning");
  u.createdAt = json::optionalDateTime(json, "createdAt");
  u.updatedAt = json::optionalDateTime(json, "updatedAt");
  return u;
}

Json Usage::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  // An unset count is left out but a count of 0 is written, so a reader can tell a missing figure
  // from a real zero.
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
  // The timestamps come before "reasoning" here but after it in fromJson. Reading finds keys by
  // name, so the difference has no effect on it.
  json::putDateTime(out, "createdAt", createdAt);
  json::putDateTime(out, "updatedAt", updatedAt);
  json::putString(out, "reasoning", reasoning);
  return out;
}

FieldMap Usage::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("cacheCreationInputTokens"), records::variantOf(cacheCreationInputTokens));
  out.insert(QStringLiteral("cacheReadInputTokens"), records::variantOf(cacheReadInputTokens));
  out.insert(QStringLiteral("inputTokens"), records::variantOf(inputTokens));
  out.insert(QStringLiteral("outputTokens"), records::variantOf(outputTokens));
  out.insert(QStringLiteral("maxTokens"), records::variantOf(maxTokens));
  out.insert(QStringLiteral("thinkingBudget"), records::variantOf(thinkingBudget));
  out.insert(QStringLiteral("duration"), records::variantOf(duration));
  out.insert(QStringLiteral("cost"), records::variantOf(cost));
  out.insert(QStringLiteral("temperature"), records::variantOf(temperature));
  out.insert(QStringLiteral("taskType"), records::variantOf(taskType));
  out.insert(QStringLiteral("modelName"), records::variantOf(modelName));
  out.insert(QStringLiteral("reasoning"), records::variantOf(reasoning));
  return out;
}

}  // namespace brenk
