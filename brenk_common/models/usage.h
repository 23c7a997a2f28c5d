#pragma once

#include "brenk_common/models/record_base.h"

namespace brenk {

// Token counts and cost of one language-model call, attached by the service to the records the
// call worked on. The program reads, carries and writes it back; "deletedAt" is not part of it.
class Usage : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::optional<qint64> cacheCreationInputTokens;
  std::optional<qint64> cacheReadInputTokens;
  std::optional<qint64> inputTokens;
  std::optional<qint64> outputTokens;
  std::optional<qint64> maxTokens;
  std::optional<qint64> thinkingBudget;
  std::optional<double> duration;
  std::optional<double> cost;
  std::optional<double> temperature;
  std::optional<QString> taskType;
  std::optional<QString> modelName;
  std::optional<QString> reasoning;

  // "id" must be text; token counts must be JSON integers, the three reals any number.
  static Usage fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk
