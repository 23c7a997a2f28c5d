/*
 * Converts prompts and their model settings to and from JSON and to field maps, and fetches a
 * prompt by name. A Prompt owns its ModelSetting through a shared pointer, so reading a prompt
 * also reads the nested setting, and writing it writes the setting back under the same key.
 * getPrompt joins the request to the same fromJson, so a fetched prompt meets the same
 * requirements as one read from elsewhere. model() then picks the name to run it with.
 */
#include "brenk_common/models/prompt.h"

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/config.h"
#include "brenk_common/models/record_links.h"

namespace brenk {

// ---- ModelSetting

ModelSetting ModelSetting::fromJson(const Json& json) {
  ModelSetting m;
  // Takes just the id from the base where Prompt uses readBase. toJson matches this by not calling
  // writeTimestamps, so a change to one side needs the same change on the other.
  m.readId(json);
  m.name = json::requireString(json, "name");
  m.modelName = json::requireString(json, "modelName");
  m.modelType = json::requireString(json, "modelType");
  // From here on the keys are optional, and a setting without them still reads; the three texts
  // above must be there.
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
  // Starts from the base map, so the base entries come along although toJson writes no dates for a
  // setting.
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("name"), name);
  out.insert(QStringLiteral("modelName"), modelName);
  out.insert(QStringLiteral("modelType"), modelType);
  out.insert(QStringLiteral("endpoint"), records::variantOf(endpoint));
  out.insert(QStringLiteral("useBedrock"), records::variantOf(useBedrock));
  out.insert(QStringLiteral("useAzure"), records::variantOf(useAzure));
  out.insert(QStringLiteral("region"), records::variantOf(region));
  out.insert(QStringLiteral("inputCostPerMillionTokens"), records::variantOf(inputCostPerMillionTokens));
  out.insert(QStringLiteral("outputCostPerMillionTokens"), records::variantOf(outputCostPerMillionTokens));
  out.insert(QStringLiteral("cachedInputCostPerMillionTokens"), records::variantOf(cachedInputCostPerMillionTokens));
  out.insert(QStringLiteral("cachedInputCreateCostPerMillionTokens"), records::variantOf(cachedInputCreateCostPerMillionTokens));
  return out;
}

// ---- Prompt

Prompt Prompt::fromJson(const Json& json) {
  Prompt p;
  p.readBase(json);
  p.name = json::requireString(json, "name");
  p.content = json::optionalString(json, "content");
  // The setting may be missing, which leaves a null pointer; users of the prompt must check it, as
  // model() does.
  p.modelSetting = records::readRecord<ModelSetting>(json, "modelSetting");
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
  // Nests the setting's own JSON, so its keys are decided by ModelSetting::toJson.
  records::putRecord(out, "modelSetting", modelSetting);
  json::putValue(out, "temperature", temperature);
  json::putValue(out, "thinkingBudget", thinkingBudget);
  json::putValue(out, "maxTokens", maxTokens);
  writeTimestamps(out);
  return out;
}

FieldMap Prompt::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("name"), name);
  out.insert(QStringLiteral("content"), records::variantOf(content));
  // Puts the shared pointer itself into the variant, not a nested map; the Q_DECLARE_METATYPE in
  // the header makes that type known to QVariant.
  out.insert(QStringLiteral("modelSetting"), records::variantOf(modelSetting));
  out.insert(QStringLiteral("temperature"), records::variantOf(temperature));
  out.insert(QStringLiteral("thinkingBudget"), records::variantOf(thinkingBudget));
  out.insert(QStringLiteral("maxTokens"), records::variantOf(maxTokens));
  return out;
}

std::optional<QString> Prompt::model() const {
  if (!modelSetting) return std::nullopt;
  // With the name "Fast" and the model name "m-1" this gives "Fast"; with an empty name it gives
  // "m-1". If both are empty the result is an empty text, not none, so a caller that needs a
  // usable name must test for both.
  return modelSetting->name.isEmpty() ? modelSetting->modelName : modelSetting->name;
}

// The name is taken by value, so the coroutine keeps its own copy while it waits. The client is a
// reference and must stay alive until the task has finished.
QCoro::Task<Prompt> Prompt::getPrompt(HttpClientWrapper& client, QString name) {
  const QString requestUrl = apiUrl({"prompts", PathId(name, "The prompt name")});
  const HttpResponse response =
      co_await client.get(requestUrl);
  const std::optional<Json> body = response.json();
  // A reply without a JSON body is turned into a null value, so it goes through the same object
  // check as a reply of the wrong kind. The temporary lives until the end of this statement, which
  // covers the whole read.
  co_return fromJson(json::requireObject(body ? *body : Json(), "prompt"));
}

}  // namespace brenk
