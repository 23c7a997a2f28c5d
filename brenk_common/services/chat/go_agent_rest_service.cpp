/*
 * Runs the agent's REST operations as coroutines that share one sending frame. An operation builds
 * its address and body, then hands runCall a Call with the settings, a Send that issues the
 * request and a reader that turns the answer into a result. runCall measures the time, writes the
 * call record, converts refusals and reports a failure before raising it. Completion and
 * suggestions bypass that frame and swallow their failures. Members are read before an operation
 * first waits; afterwards the work rests on values held by the tasks and lambdas, including a
 * shared reference to the client.
 */
#include "brenk_common/services/chat/agent_log_properties.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/services/chat/go_agent_rest_service.h"

#include <chrono>
#include <exception>
#include <functional>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/config.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

using SteadyClock = std::chrono::steady_clock;
using Send = std::function<QCoro::Task<HttpResponse>()>;

// How one operation goes through the common frame.
struct Call {
  QString method;
  QString url;
  // Put directly before the service's details text, so it carries its own trailing colon and
  // space.
  QString failurePrefix;
  bool callRecord = true;      // write the LogUtils call record
  bool reportDuration = true;  // give the elapsed time to the error report
  // When set, a 404 reaches the reader as an Answer without a response instead of becoming an
  // ApiException, so that reader has to check before dereferencing.
  bool notFoundIsAnswer = false;
};

Call makeCall(const char* method, const QString& url, const char* failurePrefix) {
  Call call;
  call.method = QString::fromLatin1(method);
  call.url = url;
  call.failurePrefix = QString::fromLatin1(failurePrefix);
  return call;
}

// The answer body as JSON: an empty body is null.
Json decoded(const HttpResponse& response) { return response.json().value_or(Json()); }

// An empty body decodes to null and so fails the object check; sendMessage, which accepts an empty
// reply, substitutes an object itself instead of calling this.
Json objectOf(const HttpResponse& response, const char* what) {
  Json body = decoded(response);
  json::requireObject(body, what);
  return body;
}

// Throws while the address is still being built, before runCall starts, so an empty id is neither
// sent nor reported to the central handler.
QString encodedSegment(const QString& value, const char* what) {
  if (value.isEmpty()) throw ArgumentError(QString::fromLatin1(what) + QStringLiteral(" must not be empty"));
  return pathSegment(value);
}

// Drops the fraction instead of rounding: 1999 microseconds give "1".
std::string ms(std::chrono::microseconds elapsed) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

struct Answer {
  std::optional<HttpResponse> response;  // none for a 404 taken as an answer
  // Measured before the reader runs, so turning the body into a result is not counted.
  std::chrono::microseconds elapsed{0};
};

// Sends, writes the call record, turns a refused call into ApiException and reports any failure
// once before raising it. `read` runs inside the frame, so a reply that does not parse is
// reported too.
template <typename T>
QCoro::Task<T> runCall(Call call, Send send, std::function<T(const Answer&)> read) {
  // The steady clock is unaffected by changes of the system time. The lambda below measures anew
  // at each use, so the duration in an error report can be longer than the one in the call record.
  const auto start = SteadyClock::now();
  const auto elapsed = [start] {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
  };
  // Failures are parked here so that reporting and rethrowing happen after the handlers have been
  // left, in one place for refused calls, errors without a status and reader failures alike.
  std::exception_ptr failure;
  std::optional<T> result;
  try {
    Answer answer;
    std::optional<ApiException> refused;
    try {
      answer.response = co_await send();
      answer.elapsed = elapsed();
      if (call.callRecord) LogUtils::logApiCall(call.url, call.method, answer.elapsed, true, answer.response->statusCode);
    } catch (const ApiError& error) {
      // An error without an HTTP status goes to the outer handler unchanged and leaves no call
      // record.
      if (!error.httpStatus()) throw;
      const int status = *error.httpStatus();
      answer.elapsed = elapsed();
      if (call.callRecord) LogUtils::logApiCall(call.url, call.method, answer.elapsed, false, status);
      // A tolerated 404 leaves the response empty and falls through to the reader, although the
      // call record has already noted it as unsuccessful. Other refusals become an ApiException:
      // the prefix "Failed to get state: " with the details "busy" gives "Failed to get state:
      // busy". Without details the text is the prefix alone.
      if (!(call.notFoundIsAnswer && status == 404)) {
        refused.emplace(call.failurePrefix + error.detailsText().value_or(QString()), status);
      }
    }
    if (refused) throw *refused;
    result.emplace(read(answer));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    CentralizedErrorHandler::instance().handleApiError(
        call.url, failure, std::nullopt, std::nullopt,
        call.reportDuration ? std::optional<std::chrono::microseconds>(elapsed()) : std::nullopt);
    std::rethrow_exception(failure);
  }
  co_return T(std::move(*result));
}

// The same for operations without a result (not a coroutine itself: the caller awaits the task).
QCoro::Task<bool> runVoidCall(Call call, Send send, std::function<void(const Answer&)> after = {}) {
  // runCall keeps its result in an optional, which cannot hold void, so a constant true takes that
  // place. The check for an empty function matters because calling one throws, which would turn a
  // successful request into a reported failure.
  return runCall<bool>(std::move(call), std::move(send), [after = std::move(after)](const Answer& answer) {
    if (after) after(answer);
    return true;
  });
}

// The parameters are taken by value, so the coroutine frame owns them and holds the client for as
// long as the request waits.
QCoro::Task<HttpResponse> sendGet(std::shared_ptr<HttpClientWrapper> http, QString url, QString operation) {
  co_return co_await http->get(std::move(url), std::move(operation));
}

// Without a retry setting or timeout, both go to the client as nullopt; among the operations here
// only sendMessage gives its own.
QCoro::Task<HttpResponse> sendPost(std::shared_ptr<HttpClientWrapper> http, QString url, Json body, QString operation,
                                   std::optional<RetryConfig> retry = std::nullopt,
                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
  co_return co_await http->post(std::move(url), std::move(body), std::move(operation), std::move(retry), timeout);
}

QCoro::Task<HttpResponse> sendDelete(std::shared_ptr<HttpClientWrapper> http, QString url, QString operation) {
  co_return co_await http->del(std::move(url), std::nullopt, std::move(operation));
}

// The returned lambda is an ordinary function that hands back the task of sendGet. It is not a
// coroutine itself, so no suspended frame refers back to its captures.
Send getting(const std::shared_ptr<HttpClientWrapper>& http, const QString& url, const char* operation) {
  return [http, url, op = QString::fromLatin1(operation)] { return sendGet(http, url, op); };
}

Send posting(const std::shared_ptr<HttpClientWrapper>& http, const QString& url, Json body, const char* operation) {
  return [http, url, body = std::move(body), op = QString::fromLatin1(operation)] {
    return sendPost(http, url, body, op);
  };
}

}  // namespace

// Setting up the members does not use the client, so a null pointer gets as far as the body and is
// refused there.
GoAgentRestService::GoAgentRestService(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl)
    : http_(std::move(http)), baseUrl_(serviceUrl(baseUrl.value_or(Config::apiBaseUrl()), {"agent"})) {
  if (!http_) throw ArgumentError(QStringLiteral("The agent service needs a client"));
}

// For the id "s1" and the tail "/state" this gives baseUrl_ followed by "/sessions/s1/state". The
// tail is appended as it stands, so a variable part of it must be encoded first, as
// deleteQueuedMessage does with the queue id.
QString GoAgentRestService::sessionUrl(const QString& sessionId, const QString& tail) const {
  return baseUrl_ + QStringLiteral("/sessions/") + encodedSegment(sessionId, "session id") + tail;
}

QString GoAgentRestService::getStreamUrl(const QString& sessionId, bool readonly) const {
  return sessionUrl(sessionId, QStringLiteral("/stream")) + (readonly ? QStringLiteral("?readonly=true") : QString());
}

// The fixed segment "by-assessment" stands where sessionUrl would put a session id, so the path is
// built here and the uid encoded separately.
QString GoAgentRestService::getAssessmentStreamUrl(const QString& assessmentUid) const {
  return baseUrl_ + QStringLiteral("/sessions/by-assessment/") + encodedSegment(assessmentUid, "assessment uid") +
         QStringLiteral("/stream");
}

QCoro::Task<AgentSession> GoAgentRestService::createSession(AgentType agentType, std::optional<QString> eventUid,
                                                            AgentSessionOptions options) const {
  const QString url = baseUrl_ + QStringLiteral("/sessions");
  Json body{{"agent_type", toWire(agentType).toStdString()}};
  Json started = Json::object();
  // Feeds the request body and the log record together, each under its own key. An absent value
  // leaves the key out of both, while a present but empty string is still sent.
  const auto put = [&](const char* wireKey, const char* logKey, const std::optional<QString>& value) {
    if (!value) return;
    body[wireKey] = value->toStdString();
    started[logKey] = value->toStdString();
  };
  put("skill", "skill", options.skill ? std::optional<QString>(toWire(*options.skill)) : std::nullopt);
  started["agentType"] = toWire(agentType).toStdString();
  put("assessment_uid", "assessmentUid", options.assessmentUid);
  put("event_uid", "eventUid", eventUid);
  put("assessment_category", "assessmentCategory", options.assessmentCategory);
  put("record_file_uid", "recordFileUid", options.recordFileUid);
  put("rate_scope", "rateScope", options.rateScope);
  started["endpoint"] = url.toStdString();
  logInfo(QStringLiteral("Creating agent session"), started);
  auto task = runCall<AgentSession>(
      makeCall("POST", url, "Failed to create session: "),
      posting(http_, url, body, "createAgentSession"), [](const Answer& answer) {
        // The reader captures nothing, so what it logs comes from the session the service
        // returned, not from the request.
        AgentSession session = AgentSession::fromJson(decoded(*answer.response));
        logInfo(QStringLiteral("Agent session created successfully"),
                agentLogProperties({{"sessionId", session.sessionId},
                       {"agentType", toWire(session.agentType)},
                       {"skill", session.skill ? toWire(*session.skill) : QStringLiteral("none")},
                       {"duration", QString::fromStdString(ms(answer.elapsed))}}));
        return session;
      });
  co_return co_await std::move(task);
}

QCoro::Task<AgentSession> GoAgentRestService::getSession(QString sessionId) const {
  const QString url = sessionUrl(sessionId);
  auto task = runCall<AgentSession>(
      makeCall("GET", url, "Failed to get session: "), getting(http_, url, "getAgentSession"),
      [](const Answer& answer) { return AgentSession::fromJson(decoded(*answer.response)); });
  co_return co_await std::move(task);
}

QCoro::Task<SessionStateBuffer> GoAgentRestService::getState(QString sessionId, bool readonly) const {
  const QString url =
      sessionUrl(sessionId, QStringLiteral("/state")) + (readonly ? QStringLiteral("?readonly=true") : QString());
  auto task = runCall<SessionStateBuffer>(
      makeCall("GET", url, "Failed to get state: "), getting(http_, url, "getAgentState"),
      [](const Answer& answer) { return SessionStateBuffer::fromJson(decoded(*answer.response)); });
  co_return co_await std::move(task);
}

QCoro::Task<QList<AgentMessage>> GoAgentRestService::getMessages(QString sessionId) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/messages?readonly=true"));
  auto task = runCall<QList<AgentMessage>>(
      makeCall("GET", url, "Failed to get messages: "),
      getting(http_, url, "getAgentMessages"), [](const Answer& answer) {
        return json::readList<AgentMessage>(objectOf(*answer.response, "agent messages"), "messages",
                                            AgentMessage::fromJson);
      });
  co_return co_await std::move(task);
}

QCoro::Task<QueueMessageResult> GoAgentRestService::sendMessage(QString sessionId, QString content,
                                                                AgentType agentType,
                                                                std::optional<Json> metadata) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/messages"));
  Json body{{"content", content.toStdString()}};
  if (metadata) body["metadata"] = *metadata;
  body["agent"] = toWire(agentType).toStdString();
  logInfo(QStringLiteral("Sending message to agent"),
          agentLogProperties({{"sessionId", sessionId},
                 {"contentLength", QString::number(content.size())},
                 {"agentType", toWire(agentType)}}));
  // Written out because posting has no way to pass a retry setting or a time limit.
  Send send = [http = http_, url, body] {
    return sendPost(http, url, body, QStringLiteral("sendAgentMessage"), RetryConfig::singleAttempt(),
                    std::chrono::milliseconds(60000));
  };
  auto task = runCall<QueueMessageResult>(
      makeCall("POST", url, "Failed to send message: "), std::move(send),
      [sessionId](const Answer& answer) {
        Json reply = decoded(*answer.response);
        // An empty body would fail the object check below, so it is replaced with an empty object
        // and left to fromJson.
        if (reply.is_null()) reply = Json::object();
        QueueMessageResult result = QueueMessageResult::fromJson(json::requireObject(reply, "message reply"));
        logInfo(QStringLiteral("Message sent to agent"),
                agentLogProperties({{"sessionId", sessionId},
                       {"status", result.status},
                       {"duration", QString::fromStdString(ms(answer.elapsed))}}));
        return result;
      });
  co_return co_await std::move(task);
}

QCoro::Task<> GoAgentRestService::answerQuestion(QString sessionId, QString answer) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/answer"));
  // The record holds the answer's length in UTF-16 code units, not its text.
  logInfo(QStringLiteral("Answering agent question"),
          agentLogProperties({{"sessionId", sessionId}, {"answerLength", QString::number(answer.size())}}));
  const Json body = Json{{"answer", answer.toStdString()}};
  auto task = runVoidCall(makeCall("POST", url, "Failed to answer question: "),
                       posting(http_, url, body, "answerAgentQuestion"),
                       [sessionId](const Answer& a) {
                         logInfo(QStringLiteral("Question answered"),
                                 agentLogProperties({{"sessionId", sessionId},
                                        {"duration", QString::fromStdString(ms(a.elapsed))}}));
                       });
  co_await std::move(task);
}

QCoro::Task<> GoAgentRestService::resolvePermission(QString sessionId, QString decision, QString permissionId,
                                                    std::optional<QString> rule) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/permission"));
  Json body{{"id", permissionId.toStdString()}, {"decision", decision.toStdString()}};
  if (rule && !rule->isEmpty()) body["rule"] = rule->toStdString();
  logInfo(QStringLiteral("Resolving permission request"),
          agentLogProperties({{"sessionId", sessionId}, {"permissionId", permissionId}, {"decision", decision}}));
  auto task = runVoidCall(makeCall("POST", url, "Failed to resolve permission: "),
                       posting(http_, url, body, "resolvePermission"), [permissionId, decision](const Answer& a) {
                         // This record leaves out the session id; the one written before sending
                         // has it, and the permission id links the two.
                         logInfo(QStringLiteral("Permission resolved"),
                                 agentLogProperties({{"permissionId", permissionId},
                                        {"decision", decision},
                                        {"duration", QString::fromStdString(ms(a.elapsed))}}));
                       });
  co_await std::move(task);
}

QCoro::Task<Json> GoAgentRestService::executeCommand(QString sessionId, QString command) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/command"));
  logInfo(QStringLiteral("Executing session command"), agentLogProperties({{"sessionId", sessionId}, {"command", command}}));
  const Json body = Json{{"command", command.toStdString()}};
  auto task = runCall<Json>(
      makeCall("POST", url, "Failed to execute command: "),
      posting(http_, url, body, "executeSessionCommand"),
      [sessionId, command](const Answer& answer) {
        // A reply that is not an object throws before the success record is written, so "Command
        // executed" stays absent even though the call record shows a successful request.
        Json reply = objectOf(*answer.response, "command reply");
        logInfo(QStringLiteral("Command executed"),
                agentLogProperties({{"sessionId", sessionId},
                       {"command", command},
                       {"duration", QString::fromStdString(ms(answer.elapsed))}}));
        return reply;
      });
  co_return co_await std::move(task);
}

QCoro::Task<> GoAgentRestService::cancelOperation(QString sessionId) const {
  // Goes through executeCommand, so cancelling writes the same records and fails in the same way;
  // the reply object is checked there and then discarded.
  QCoro::Task<Json> command = executeCommand(std::move(sessionId), QStringLiteral("cancel"));
  co_await std::move(command);
}

QCoro::Task<Json> GoAgentRestService::executeSlashCommand(QString sessionId, QString input) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/slash-command"));
  logInfo(QStringLiteral("Executing slash command"),
          agentLogProperties({{"sessionId", sessionId}, {"inputLength", QString::number(input.size())}}));
  const Json body = Json{{"input", input.toStdString()}};
  auto task = runCall<Json>(
      makeCall("POST", url, "Failed to execute slash command: "),
      posting(http_, url, body, "executeSlashCommand"),
      [](const Answer& answer) { return objectOf(*answer.response, "slash command reply"); });
  co_return co_await std::move(task);
}

QCoro::Task<bool> GoAgentRestService::deleteQueuedMessage(QString sessionId, QString queueId) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/queue/") + encodedSegment(queueId, "queue id"));
  logInfo(QStringLiteral("Dequeuing message"), agentLogProperties({{"sessionId", sessionId}, {"queueId", queueId}}));
  Call call = makeCall("DELETE", url, "Failed to dequeue message: ");
  // A 200 answer gives true, a 404 gives false, and a refusal with status 500 still raises
  // ApiException. The reader tests only whether a response exists and does not decode the body,
  // which may therefore be empty.
  call.notFoundIsAnswer = true;
  Send send = [http = http_, url] { return sendDelete(http, url, QStringLiteral("deleteQueuedMessage")); };
  auto task = runCall<bool>(std::move(call), std::move(send),
                                   [](const Answer& answer) { return answer.response.has_value(); });
  co_return co_await std::move(task);
}

QCoro::Task<> GoAgentRestService::setAutoAnswer(QString sessionId, bool enabled) const {
  const QString url = sessionUrl(sessionId, QStringLiteral("/auto-answer"));
  Call call = makeCall("POST", url, "Failed to set auto-answer: ");
  // With both switches off, runCall writes no call record and passes no duration to the error
  // report; a failure itself is still reported and raised.
  call.callRecord = false;
  call.reportDuration = false;
  const Json body = Json{{"enabled", enabled}};
  auto task = runVoidCall(std::move(call), posting(http_, url, body, "setAutoAnswer"),
                       [sessionId, enabled](const Answer&) {
                         logInfo(QStringLiteral("Auto-answer set to ") +
                                     (enabled ? QStringLiteral("true") : QStringLiteral("false")),
                                 agentLogProperties({{"sessionId", sessionId}}));
                       });
  co_await std::move(task);
}

QCoro::Task<QString> GoAgentRestService::getCompletion(QString sessionId, QString prefix) const {
  // The local copy keeps the client alive while the coroutine waits, even if the service object is
  // destroyed in the meantime.
  std::shared_ptr<HttpClientWrapper> http = http_;
  QString completion;
  try {
    // Because the address is built inside the try, an empty session id also ends in an empty
    // completion instead of an ArgumentError.
    const QString url = sessionUrl(sessionId, QStringLiteral("/completion"));
    Json body = Json::object();
    body["prefix"] = prefix.toStdString();
    body["suffix"] = "";
    const HttpResponse response = co_await sendPost(http, url, body, QStringLiteral("getAgentCompletion"));
    completion = json::optionalString(objectOf(response, "completion reply"), "completion").value_or(QString());
  } catch (...) {
    completion.clear();
  }
  co_return QString(completion);
}

QCoro::Task<QStringList> GoAgentRestService::getSuggestions(QString sessionId) const {
  std::shared_ptr<HttpClientWrapper> http = http_;
  QStringList suggestions;
  // Address errors, refused calls and unusable replies all end in the catch below, so the caller
  // cannot tell them from a service that has no suggestions.
  try {
    const QString url = sessionUrl(sessionId, QStringLiteral("/suggestions"));
    const HttpResponse response = co_await sendGet(http, url, QStringLiteral("getAgentSuggestions"));
    suggestions = json::optionalStringList(objectOf(response, "suggestions reply"), "suggestions");
  } catch (...) {
    suggestions.clear();
  }
  co_return QStringList(suggestions);
}

QCoro::Task<QList<AgentSlashCommandSpec>> GoAgentRestService::listSlashCommands() const {
  const QString url = baseUrl_ + QStringLiteral("/slash-commands");
  Call call = makeCall("GET", url, "Failed to load slash commands: ");
  call.callRecord = false;
  call.reportDuration = false;
  auto task = runCall<QList<AgentSlashCommandSpec>>(
      std::move(call), getting(http_, url, "listSlashCommands"), [](const Answer& answer) {
        QList<AgentSlashCommandSpec> catalogue;
        const Json reply = objectOf(*answer.response, "slash commands");
        if (const Json* commands = json::optionalArray(reply, "commands")) {
          for (const Json& entry : *commands) {
            // Entries that are not objects are skipped, so a list of one object and the number 3
            // yields at most one command. An object that fromJson rejects by throwing fails the
            // whole call.
            if (entry.is_object()) catalogue.push_back(AgentSlashCommandSpec::fromJson(entry));
          }
        }
        return catalogue;
      });
  co_return co_await std::move(task);
}

QCoro::Task<QList<PeerSession>> GoAgentRestService::listSessionsByAssessment(QString assessmentUid) const {
  const QString url = baseUrl_ + QStringLiteral("/sessions/by-assessment/") + encodedSegment(assessmentUid, "assessment uid");
  auto task = runCall<QList<PeerSession>>(
      makeCall("GET", url, "Failed to list peer sessions: "),
      getting(http_, url, "listSessionsByAssessment"), [](const Answer& answer) {
        // A reply that is not an object fails the call and is reported, so unlike in
        // getSuggestions an empty list here does not stand for a failed request.
        return json::readList<PeerSession>(objectOf(*answer.response, "peer sessions"), "sessions",
                                           PeerSession::fromJson);
      });
  co_return co_await std::move(task);
}

}  // namespace brenk
