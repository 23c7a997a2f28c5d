/*
 * Converts one used prompt to and from JSON and fetches a user's entries from the service. Reading
 * builds full user and assessment records, while writing reduces both to their ids, so toJson does
 * not carry everything fromJson took in. getUserHistory runs every listed entry through fromJson.
 */
#include "brenk_common/models/prompt_history.h"

#include <QUrl>
#include <QUrlQuery>

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/config.h"
#include "brenk_common/models/record_links.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/user.h"

namespace brenk {

PromptHistory PromptHistory::fromJson(const Json& json) {
  PromptHistory h;
  h.readBase(json);
  const Json* user = json::optionalObject(json, "user");
  // An absent user ends the read here, before the pointer is dereferenced; the assessment below
  // may be missing.
  if (!user) throw TypeError(QStringLiteral("type 'Null' is not a subtype of type 'Map<String, dynamic>' (key \"user\")"));
  h.user = std::make_shared<User>(User::fromJson(*user));
  h.assessment = records::readRecord<Assessment>(json, "assessment");
  h.content = json::requireString(json, "content");
  const auto usedAt = parseDateTime(json::requireString(json, "usedAt"));
  // An empty text parses to no date, which is refused here because usedAt is not optional.
  if (!usedAt) throw TypeError(QStringLiteral("\"usedAt\" must not be empty"));
  h.usedAt = *usedAt;
  return h;
}

Json PromptHistory::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  // Without a user the object is still written, with an empty id, so the key keeps its shape.
  out["user"] = Json{{"id", user ? user->id.toStdString() : std::string()}};
  if (assessment) out["assessment"] = Json{{"id", assessment->id.toStdString()}};
  out["content"] = content.toStdString();
  // Converted to UTC first: 14:00 at +02:00 is written as 12:00 UTC.
  out["usedAt"] = usedAt.toUtc().toIso8601().toStdString();
  writeTimestamps(out);
  return out;
}

FieldMap PromptHistory::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("user"), records::variantOf(user));
  out.insert(QStringLiteral("assessment"), records::variantOf(assessment));
  out.insert(QStringLiteral("content"), content);
  out.insert(QStringLiteral("usedAt"), records::variantOf(usedAt));
  return out;
}

// The user id is a copy held by the coroutine; the client must outlive the task.
QCoro::Task<QList<PromptHistory>> PromptHistory::getUserHistory(HttpClientWrapper& client, QString userId) {
  const QString url = apiUrl({"users", PathId(userId, "The user id"), "prompt-history"},
                             ApiQuery().add(QStringLiteral("limit"), QStringLiteral("20")));
  const HttpResponse response = co_await client.get(url);
  const std::optional<Json> body = response.json();
  co_return json::readList<PromptHistory>(json::requireObject(body ? *body : Json(), "prompt history"), "promptHistory",
                                          [](const Json& e) { return PromptHistory::fromJson(e); });
}

}  // namespace brenk
