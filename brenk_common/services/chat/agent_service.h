#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"

namespace brenk {

// Starts the service's analysis of an assessment as an agent run that the user follows in the
// chat, through the signed-in user's client.
class AgentService {
 public:
  // `baseUrl` defaults to the configured API base address.
  explicit AgentService(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl = std::nullopt);

  // POST /go-api/assessment/<id>/run with "category" and "customPrompt" only when not empty (the
  // body may be {}); gives the reply's "session_id", which must be text. Logs the start and the
  // dispatch, the call record and the "run_assessment_in_chat_duration" metric. Any failure (the
  // call refused or not answered, a reply that is not an object or names no session) is reported
  // once to the central error handler and raised unchanged. An empty id is refused before anything
  // is sent.
  QCoro::Task<QString> runAssessmentInChat(QString assessmentId, std::optional<QString> category,
                                           std::optional<QString> customPrompt) const;

  const std::shared_ptr<HttpClientWrapper>& http() const { return http_; }

 private:
  std::shared_ptr<HttpClientWrapper> http_;
  QString baseUrl_;
};

}  // namespace brenk
