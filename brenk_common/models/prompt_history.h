#pragma once

#include <QCoroTask>

#include "brenk_common/models/record_base.h"

namespace brenk {

class Assessment;
class HttpClientWrapper;
class User;

// One prompt a user sent, with when it was used and, where it applies, the assessment.
class PromptHistory : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::shared_ptr<User> user;
  std::shared_ptr<Assessment> assessment;
  QString content;
  DateTime usedAt;

  // "id", "user" (an object), "content" and "usedAt" (a non-empty date-time text) are required.
  static PromptHistory fromJson(const Json& json);
  // The user and the assessment are written as objects holding only their "id".
  Json toJson() const override;
  FieldMap toMap() const override;

  // GET /go-api/users/<userId>/prompt-history?limit=20: the entries of "promptHistory" in the
  // order the service lists them (none when absent); one entry that does not read fails all.
  static QCoro::Task<QList<PromptHistory>> getUserHistory(HttpClientWrapper& client, QString userId);
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::PromptHistory>)
