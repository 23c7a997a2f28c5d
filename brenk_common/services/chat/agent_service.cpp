/*
 * Sends the POST that starts an assessment run and gives back the session id from its reply. The
 * coroutine checks its input, takes its own hold on the client, builds the body, awaits the call
 * and reads the id. An exception from the awaited part is kept, then reported and raised again
 * once the handler has ended; success goes on to the log and the duration metric.
 */
#include "brenk_common/services/chat/agent_service.h"

#include <chrono>
#include <exception>

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/config.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

QString sessionIdOf(const HttpResponse& response) {
  // An answer without a JSON value becomes null here, so the object check below refuses it just as
  // it refuses a list.
  const Json reply = response.json().value_or(Json());
  json::requireObject(reply, "assessment run reply");
  return json::requireString(reply, "session_id");
}

}  // namespace

AgentService::AgentService(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl)
    : http_(std::move(http)), baseUrl_(baseUrl.value_or(Config::apiBaseUrl())) {
  // The member is tested, not the parameter, which is null once its pointer has been moved out.
  if (!http_) throw ArgumentError(QStringLiteral("The agent service needs a client"));
}

QCoro::Task<QString> AgentService::runAssessmentInChat(QString assessmentId, std::optional<QString> category,
                                                       std::optional<QString> customPrompt) const {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto elapsed = [start] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start); };
  // This check and the address built below lie outside the try, so their errors reach the awaiting
  // caller without a central report.
  if (assessmentId.isEmpty()) throw ArgumentError(QStringLiteral("assessment id must not be empty"));
  // Everything the call needs is taken before the first wait: the service object may go meanwhile.
  std::shared_ptr<HttpClientWrapper> http = http_;
  const QString url = serviceUrl(baseUrl_, {"assessment", PathId(assessmentId, "assessment id"), "run"});

  Json started{{"assessmentId", assessmentId.toStdString()}};
  if (category) started["category"] = category->toStdString();
  if (customPrompt) started["hasCustomPrompt"] = "true";
  logInfo(QStringLiteral("Starting assessment run in chat"), started);

  Json body = Json::object();
  if (category && !category->isEmpty()) body["category"] = category->toStdString();
  if (customPrompt && !customPrompt->isEmpty()) body["customPrompt"] = customPrompt->toStdString();

  std::exception_ptr failure;
  QString sessionId;
  try {
    QCoro::Task<HttpResponse> request = http->post(url, body, QStringLiteral("runAssessmentInChat"));
    const HttpResponse response = co_await std::move(request);
    // Written before the reply is read, so a reply without a session id leaves both a successful
    // call record and an error report.
    LogUtils::logApiCall(url, QStringLiteral("POST"), elapsed(), true, response.statusCode);
    sessionId = sessionIdOf(response);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    CentralizedErrorHandler::instance().handleApiError(url, failure, std::nullopt, std::nullopt, elapsed());
    std::rethrow_exception(failure);
  }
  // Measured anew, so reading the reply counts too; the cast drops fractions, 1999 microseconds
  // giving 1.
  const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count();
  logInfo(QStringLiteral("Assessment run in chat dispatched"),
          Json{{"assessmentId", assessmentId.toStdString()},
               {"sessionId", sessionId.toStdString()},
               {"duration", QString::number(ms).toStdString()}});
  LogUtils::logPerformanceMetric(static_cast<double>(ms), Json{{"assessmentId", assessmentId.toStdString()}});
  co_return QString(sessionId);
}

}  // namespace brenk
