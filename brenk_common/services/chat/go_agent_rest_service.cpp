#include "brenk_common/services/chat/go_agent_rest_service.h"

#include <exception>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

[[noreturn]] void failWith(const QString& prefix, std::exception_ptr failure) {
  throw Error(prefix + errorText(failure));
}

Json objectOf(const HttpResponse& response, const char* what) {
  const std::optional<Json> body = response.json();
  if (!body || !body->is_object()) throw TypeError(QStringLiteral("%1: expected a Map").arg(QLatin1String(what)));
  return *body;
}

}  // namespace

QString toWire(AgentType type) {
  switch (type) {
    case AgentType::build:
      return QStringLiteral("build");
    case AgentType::plan:
      return QStringLiteral("plan");
    case AgentType::orchestrator:
      return QStringLiteral("orchestrator");
    case AgentType::explore:
      return QStringLiteral("explore");
    case AgentType::general:
      break;
  }
  return QStringLiteral("general");
}

AgentSession AgentSession::fromJson(const Json& json) {
  AgentSession session;
  session.sessionId = json::requireString(json, "session_id");
  if (const Json* count = json::find(json, "message_count"); count && count->is_number()) {
    session.messageCount = count->get<qint64>();
  }
  return session;
}

AgentMessage AgentMessage::fromJson(const Json& json) {
  AgentMessage message;
  message.role = json::optionalString(json, "role").value_or(QString());
  if (const Json* content = json::find(json, "content"); content && !content->is_null()) {
    message.content = content->is_string() ? QString::fromStdString(content->get<std::string>())
                                           : QString::fromStdString(content->dump());
  }
  return message;
}

GoAgentRestService::GoAgentRestService(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl)
    : http_(std::move(http)), baseUrl_(baseUrl.value_or(Config::apiBaseUrl())) {
  if (!http_) throw ArgumentError(QStringLiteral("The agent service needs a client"));
}

QCoro::Task<AgentSession> GoAgentRestService::createSession(AgentType type, std::optional<QString> eventUid) const {
  std::shared_ptr<HttpClientWrapper> http = http_;
  const QString url = baseUrl_ + QStringLiteral("/go-api/agent/sessions");
  Json body{{"agent_type", toWire(type).toStdString()}};
  if (eventUid) body["event_uid"] = eventUid->toStdString();
  std::optional<HttpResponse> response;
  std::exception_ptr failure;
  try {
    QCoro::Task<HttpResponse> request = http->post(url, body, QStringLiteral("createAgentSession"));
    response = co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failWith(QStringLiteral("Failed to create session: "), failure);
  co_return AgentSession::fromJson(objectOf(*response, "agent session"));
}

QCoro::Task<QList<AgentMessage>> GoAgentRestService::getMessages(QString sessionId) const {
  std::shared_ptr<HttpClientWrapper> http = http_;
  const QString url =
      baseUrl_ + QStringLiteral("/go-api/agent/sessions/") + pathSegment(sessionId) + QStringLiteral("/messages?readonly=true");
  std::optional<HttpResponse> response;
  std::exception_ptr failure;
  try {
    QCoro::Task<HttpResponse> request = http->get(url, QStringLiteral("getAgentMessages"));
    response = co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failWith(QStringLiteral("Failed to get messages: "), failure);
  QList<AgentMessage> messages;
  const Json body = objectOf(*response, "agent messages");
  if (const Json* list = json::find(body, "messages"); list && list->is_array()) {
    for (const Json& entry : *list) {
      if (entry.is_object()) messages.push_back(AgentMessage::fromJson(entry));
    }
  }
  co_return QList<AgentMessage>(messages);
}

}  // namespace brenk
