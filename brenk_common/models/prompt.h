#pragma once

#include <QCoroTask>

#include "brenk_common/models/record_base.h"

namespace brenk {

class HttpClientWrapper;

// One configured language model: its identifiers, where it runs and its prices per million
// tokens. Its base date-times are neither read nor written.
class ModelSetting : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString name;
  QString modelName;
  QString modelType;
  std::optional<QString> endpoint;
  std::optional<bool> useBedrock;
  std::optional<bool> useAzure;
  std::optional<QString> region;
  std::optional<double> inputCostPerMillionTokens;
  std::optional<double> outputCostPerMillionTokens;
  std::optional<double> cachedInputCostPerMillionTokens;
  std::optional<double> cachedInputCreateCostPerMillionTokens;

  // "id", "name", "modelName" and "modelType" are required texts.
  static ModelSetting fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
};

// A prompt the service keeps under a name, with the model settings to run it with.
class Prompt : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString name;
  std::optional<QString> content;  // a prompt without content counts as not found
  std::shared_ptr<ModelSetting> modelSetting;
  std::optional<double> temperature;
  std::optional<qint64> thinkingBudget;
  std::optional<qint64> maxTokens;

  // "id" and "name" are required texts.
  static Prompt fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;

  // The model to run the prompt with: the setting's name, else its model name; none without a
  // setting.
  std::optional<QString> model() const;

  // GET /go-api/prompts/<name> (the name as one path segment). The answer must be a JSON object;
  // a failed request (404 too) raises the client's failure.
  static QCoro::Task<Prompt> getPrompt(HttpClientWrapper& client, QString name);
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::ModelSetting>)
