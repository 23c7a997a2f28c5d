#include "brenk_common/models/prompt.h"

namespace brenk {

// ---- ModelSetting

ModelSetting ModelSetting::fromJson(const Json& json) {
  ModelSetting m;
  m.readId(json);
  m.name = json::requireString(json, "name");
  m.modelName = json::requireString(json, "modelName");
  m.modelType = json::requireString(json, "modelType");
  m.endpoint = json::optionalString(json, "endpoint");
  m.useBedrock = json::optionalBool(json, "useBedrock");
  m.useAzure = json::optionalBool(json, "useAzure");
  m.region = json::optionalString(json, "region");
  m.inputCostPerMillionTokens = json::optionalDouble(json, "inputCostPerMillionTokens");
  m.outputCostPerMillionTokens = json::optionalDouble(json, "outputCostPerMillionTokens");
  m.cachedInputCostPerMillionTokens = json::optionalDouble(json, "cachedInputCostPerMillionTokens");
  m.cachedInputCreateCostPerMillionTokens = json::optionalDouble(json, "cachedInputCreateCostPerMillionTokens");
  return m;
}

Json ModelSetting::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["name"] = name.toStdString();
  out["modelName"] = modelName.toStdString();
  out["modelType"] = modelType.toStdString();
  json::putString(out, "endpoint", endpoint);
  json::putValue(out, "useBedrock", useBedrock);
  json::putValue(out, "useAzure", useAzure);
  json::putString(out, "region", region);
  json::putValue(out, "inputCostPerMillionTokens", inputCostPerMillionTokens);
  json::putValue(out, "outputCostPerMillionTokens", outputCostPerMillionTokens);
  json::putValue(out, "cachedInputCostPerMillionTokens", cachedInputCostPerMillionTokens);
  json::putValue(out, "cachedInputCreateCostPerMillionTokens", cachedInputCreateCostPerMillionTokens);
  return out;
}

FieldMap ModelSetting::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("name"), name);
  out.insert(QStringLiteral("modelName"), modelName);
  out.insert(QStringLiteral("modelType"), modelType);
  out.insert(QStringLiteral("endpoint"), fieldValue(endpoint));
  out.insert(QStringLiteral("useBedrock"), fieldValue(useBedrock));
  out.insert(QStringLiteral("useAzure"), fieldValue(useAzure));
  out.insert(QStringLiteral("region"), fieldValue(region));
  out.insert(QStringLiteral("inputCostPerMillionTokens"), fieldValue(inputCostPerMillionTokens));
  out.insert(QStringLiteral("outputCostPerMillionTokens"), fieldValue(outputCostPerMillionTokens));
  out.insert(QStringLiteral("cachedInputCostPerMillionTokens"), fieldValue(cachedInputCostPerMillionTokens));
  out.insert(QStringLiteral("cachedInputCreateCostPerMillionTokens"), fieldValue(cachedInputCreateCostPerMillionTokens));
  return out;
}

// ---- Prompt

Prompt Prompt::fromJson(const Json& json) {
  Prompt p;
  p.readBase(json);
  p.name = json::requireString(json, "name");
  p.content = json::optionalString(json, "content");
  p.modelSetting = readRecord<ModelSetting>(json, "modelSetting");
  p.temperature = json::optionalDouble(json, "temperature");
  p.thinkingBudget = json::optionalInt(json, "thinkingBudget");
  p.maxTokens = json::optionalInt(json, "maxTokens");
  return p;
}

Json Prompt::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["name"] = name.toStdString();
  json::putString(out, "content", content);
  putRecord(out, "modelSetting", modelSetting);
  json::putValue(out, "temperature", temperature);
  json::putValue(out, "thinkingBudget", thinkingBudget);
  json::putValue(out, "maxTokens", maxTokens);
  writeTimestamps(out);
  return out;
}

FieldMap Prompt::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("name"), name);
  out.insert(QStringLiteral("content"), fieldValue(content));
  out.insert(QStringLiteral("modelSetting"), fieldValue(modelSetting));
  out.insert(QStringLiteral("temperature"), fieldValue(temperature));
  out.insert(QStringLiteral("thinkingBudget"), fieldValue(thinkingBudget));
  out.insert(QStringLiteral("maxTokens"), fieldValue(maxTokens));
  return out;
}

std::optional<QString> Prompt::model() const {
  if (!modelSetting) return std::nullopt;
  return modelSetting->name.isEmpty() ? modelSetting->modelName : modelSetting->name;
}

}  // namespace brenk
