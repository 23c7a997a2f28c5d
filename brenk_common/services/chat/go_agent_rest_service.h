#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/peer_session.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// What a new session is for; each part is sent only when given.
struct AgentSessionOptions {
  std::optional<SkillType> skill;
  std::optional<QString> assessmentUid;
  std::optional<QString> assessmentCategory;
  std::optional<QString> recordFileUid;
  std::optional<QString> rateScope;
};

// The agent's REST operations under "<API base>/go-api/agent" through the signed-in user's
// client. It keeps no state of its own; any number of sessions may share one.
//
// Every operation but the completion and the suggestions: an info record before sending and one
// after success where the operation has them, the call record (`LogUtils::logApiCall`, except for
// the slash-command catalogue and auto-answer), and on any failure one report to the central
// error handler before the failure is raised. A refused call fails with ApiException whose text
// is the operation's prefix ("Failed to get state: ") followed by the service's answer and whose
// status is the HTTP status. Session ids, queue ids and assessment ids travel as one
// percent-encoded path segment each; an empty one is refused (ArgumentError) before anything is
// sent.
class GoAgentRestService {
 public:
  // `baseUrl` defaults to the configured API base address.
  explicit GoAgentRestService(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl = std::nullopt);

  // POST /sessions {"agent_type", then "skill", "assessment_uid", "event_uid",
  // "assessment_category", "record_file_uid", "rate_scope" when given}.
  QCoro::Task<AgentSession> createSession(AgentType agentType, std::optional<QString> eventUid = std::nullopt,
                                          AgentSessionOptions options = {}) const;
  QCoro::Task<AgentSession> getSession(QString sessionId) const;
  // "?readonly=true" looks at another user's session without taking it over.
  QCoro::Task<SessionStateBuffer> getState(QString sessionId, bool readonly = false) const;
  // Always read-only.
  QCoro::Task<QList<AgentMessage>> getMessages(QString sessionId) const;
  // One attempt with a 60 s limit: a message is never sent twice.
  QCoro::Task<QueueMessageResult> sendMessage(QString sessionId, QString content, AgentType agentType,
                                              std::optional<Json> metadata = std::nullopt) const;
  QCoro::Task<> answerQuestion(QString sessionId, QString answer) const;
  // "rule" is sent only when not empty.
  QCoro::Task<> resolvePermission(QString sessionId, QString decision, QString permissionId,
                                  std::optional<QString> rule = std::nullopt) const;
  // The answer object as it came.
  QCoro::Task<Json> executeCommand(QString sessionId, QString command) const;
  QCoro::Task<> cancelOperation(QString sessionId) const;
  QCoro::Task<Json> executeSlashCommand(QString sessionId, QString input) const;
  // False when the service no longer holds the queued message (404, not reported).
  QCoro::Task<bool> deleteQueuedMessage(QString sessionId, QString queueId) const;
  QCoro::Task<> setAutoAnswer(QString sessionId, bool enabled) const;
  // Never fail: any failure gives the empty text or list, without a report.
  QCoro::Task<QString> getCompletion(QString sessionId, QString prefix) const;
  QCoro::Task<QStringList> getSuggestions(QString sessionId) const;
  QCoro::Task<QList<AgentSlashCommandSpec>> listSlashCommands() const;
  QCoro::Task<QList<PeerSession>> listSessionsByAssessment(QString assessmentUid) const;

  QString getStreamUrl(const QString& sessionId, bool readonly = false) const;
  QString getAssessmentStreamUrl(const QString& assessmentUid) const;

  const std::shared_ptr<HttpClientWrapper>& http() const { return http_; }

 private:
  // baseUrl_ + "/sessions/" + the encoded id + `tail`.
  QString sessionUrl(const QString& sessionId, const QString& tail = {}) const;

  std::shared_ptr<HttpClientWrapper> http_;
  QString baseUrl_;  // "<API base>/go-api/agent"
};

}  // namespace brenk
