#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/utils/json.h"

namespace brenk {

enum class AgentType { build, plan, orchestrator, explore, general };

// "build"
QString toWire(AgentType type);

// A session of the service's agent as the service answers it.
struct AgentSession {
  QString sessionId;
  qint64 messageCount = 0;

  // "session_id" must be text; "message_count" a number (0 when absent).
  static AgentSession fromJson(const Json& json);
};

// One message of a session: who wrote it and what.
struct AgentMessage {
  QString role;
  QString content;

  // Missing texts read as empty; a content that is not text is its JSON text.
  static AgentMessage fromJson(const Json& json);
};

// The agent's REST operations under "/go-api/agent" through the signed-in user's client.
class GoAgentRestService {
 public:
  // `baseUrl` defaults to the configured API base address.
  explicit GoAgentRestService(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl = std::nullopt);

  // POST /go-api/agent/sessions with "agent_type" and, when given, "event_uid". A refusal fails
  // with "Failed to create session: " and the service's answer.
  QCoro::Task<AgentSession> createSession(AgentType type, std::optional<QString> eventUid = std::nullopt) const;
  // GET /go-api/agent/sessions/<id>/messages?readonly=true, the list under "messages". A refusal
  // fails with "Failed to get messages: " and the service's answer.
  QCoro::Task<QList<AgentMessage>> getMessages(QString sessionId) const;

 private:
  std::shared_ptr<HttpClientWrapper> http_;
  QString baseUrl_;
};

}  // namespace brenk
