/*
 * Sends chat requests, with or without an inline image, to the gateway's chat completions address
 * and returns the parsed reply. Both public calls build the message list, wrap it in a request
 * body and pass it to one shared send step. That step collects the headers, posts the body, waits
 * for the end, a time limit or a cancellation, and then reads the status. Failures inside it reach
 * the caller as OpenAIServiceError.
 */
#include "brenk_common/ai/openai/openai_chat_service.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/config.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/time_limit.h"

// The threshold is warning, so the debug lines of this category stay silent until logging rules
// enable them.
Q_LOGGING_CATEGORY(lcGateway, "kestrova.ai.gateway", QtWarningMsg)

namespace brenk {

namespace {

struct LaterDeleter {
  void operator()(QObject* object) const {
    if (object) object->deleteLater();
  }
};

// The newest history entries that go along with a text call and with an image call.
constexpr int kTextHistory = 8;
constexpr int kVisionHistory = 6;

void appendHistory(Json& messages, const AIMessageList& history, int keep) {
  // The signed type lets the difference drop below zero for a short history, and max then starts
  // at 0. With 11 entries and keep 8, start is 3 and entries 3 to 10 are sent. A null entry is
  // skipped but still uses up a place in the window.
  const qsizetype start = std::max<qsizetype>(0, history.size() - keep);
  for (qsizetype i = start; i < history.size(); ++i) {
    if (history[i]) messages.push_back(history[i]->toChatMessage());
  }
}

Json systemMessage(const QString& trimmed) {
  return Json{{"role", "system"}, {"content", trimmed.toStdString()}};
}

}  // namespace

OpenAIChatService::OpenAIChatService(OpenAIChatServiceSettings settings) : settings_(std::move(settings)) {}

QString OpenAIChatService::v1BaseUrl() const {
  // Trailing slashes are removed so that the joined path has no double slash: a base ending in
  // "/api//" gives "/api/v1".
  QString base = settings_.apiBaseUrl ? *settings_.apiBaseUrl : Config::apiBaseUrl();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QStringLiteral("/v1");
}

// No budget, zero or a negative one leaves the effort out of the request. The edges: 99 is "low",
// 100 and 1000 are "medium", 1001 is "high".
std::optional<QString> OpenAIChatService::reasoningEffortFor(std::optional<qint64> thinkingBudget) {
  if (!thinkingBudget || *thinkingBudget <= 0) return std::nullopt;
  if (*thinkingBudget < 100) return QStringLiteral("low");
  if (*thinkingBudget <= 1000) return QStringLiteral("medium");
  return QStringLiteral("high");
}

QString OpenAIChatService::mimeTypeForFormat(const QString& imageFormat) {
  // Case and surrounding blanks do not matter, so " PNG " matches. Any other text, including "jpg"
  // and an empty string, is sent as JPEG.
  const QString format = imageFormat.trimmed().toLower();
  if (format == QLatin1String("png")) return QStringLiteral("image/png");
  if (format == QLatin1String("webp")) return QStringLiteral("image/webp");
  if (format == QLatin1String("gif")) return QStringLiteral("image/gif");
  return QStringLiteral("image/jpeg");
}

// The order is system message, kept history, then the new user message. A blank system or user
// text adds no message, so with no history either the array stays empty.
Json OpenAIChatService::buildTextMessages(const AIMessageList& history, const QString& systemPrompt,
                                          const QString& userMessage) const {
  Json messages = Json::array();
  const QString system = systemPrompt.trimmed();
  if (!system.isEmpty()) messages.push_back(systemMessage(system));
  appendHistory(messages, history, kTextHistory);
  const QString user = userMessage.trimmed();
  if (!user.isEmpty()) messages.push_back(Json{{"role", "user"}, {"content", user.toStdString()}});
  return messages;
}

Json OpenAIChatService::buildVisionMessages(const AIMessageList& history, const QByteArray& imageBytes,
                                            const QString& imageFormat, const QString& systemPrompt,
                                            const QString& userMessage) const {
  Json messages = Json::array();
  const QString system = systemPrompt.trimmed();
  if (!system.isEmpty()) messages.push_back(systemMessage(system));
  appendHistory(messages, history, kVisionHistory);
  // Here the user message's content is an array of parts, not a string. Blank text only drops the
  // text part; the image part is added regardless, so a user message is always present.
  Json parts = Json::array();
  const QString user = userMessage.trimmed();
  if (!user.isEmpty()) parts.push_back(Json{{"type", "text"}, {"text", user.toStdString()}});
  const QByteArray dataUrl =
      "data:" + mimeTypeForFormat(imageFormat).toLatin1() + ";base64," + imageBytes.toBase64();
  parts.push_back(Json{{"type", "image_url"},
                       {"image_url", Json{{"url", dataUrl.toStdString()}, {"detail", "auto"}}}});
  messages.push_back(Json{{"role", "user"}, {"content", std::move(parts)}});
  return messages;
}

Json OpenAIChatService::buildBody(Json messages) const {
  Json body = Json::object();
  body["model"] = settings_.model.toStdString();
  body["messages"] = std::move(messages);
  body["temperature"] = static_cast<double>(settings_.temperature);
  // A limit of zero or less means the field is omitted, not sent as zero.
  if (settings_.maxCompletionTokens > 0) body["max_completion_tokens"] = settings_.maxCompletionTokens;
  if (auto effort = reasoningEffortFor(settings_.thinkingBudget)) body["reasoning_effort"] = effort->toStdString();
  return body;
}

// Token and user id are asked for anew on every request, token first, and nothing is cached. Each
// failure in here leaves with the code AUTHENTICATION_FAILED.
QCoro::Task<QList<OpenAIChatService::Header>> OpenAIChatService::buildHeaders() const {
  try {
    // Each getter's task is named in its own statement: a conditional around co_await destroys
    // the awaited value twice under GCC 12.
    std::optional<QString> token;
    if (settings_.accessTokenGetter) {
      QCoro::Task<std::optional<QString>> getting = settings_.accessTokenGetter();
      token = co_await std::move(getting);
    }
    // A missing getter, a getter that yields none and an empty token all end here.
    if (!token || token->isEmpty()) {
      throw OpenAIServiceError(QStringLiteral("Access token is null or empty. User may not be authenticated."),
                               QStringLiteral("AUTHENTICATION_FAILED"));
    }
    std::optional<QString> userId;
    if (settings_.userIdGetter) {
      QCoro::Task<std::optional<QString>> getting = settings_.userIdGetter();
      userId = co_await std::move(getting);
    }
    // The id is trimmed before the check, so one made only of blanks counts as missing and the
    // header carries no stray spaces.
    const QString trimmedUser = userId ? userId->trimmed() : QString();
    if (trimmedUser.isEmpty()) {
      throw OpenAIServiceError(QStringLiteral("User UID is required for LLM usage attribution"),
                               QStringLiteral("AUTHENTICATION_FAILED"));
    }
    QList<Header> headers{
        {"Authorization", "Bearer " + token->toUtf8()},
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"X-Kestrova-User-UID", trimmedUser.toUtf8()},
        {"X-Kestrova-Task-Type", settings_.usageTaskType.toUtf8()},
    };
    co_return QList<Header>(headers);
  } catch (const OpenAIServiceError&) {
    // Rethrown untouched; the handler below would otherwise wrap the two errors raised above in a
    // second message.
    throw;
  } catch (...) {
    throw OpenAIServiceError(
        QStringLiteral("Failed to get authentication headers: ") + errorText(std::current_exception()),
        QStringLiteral("AUTHENTICATION_FAILED"));
  }
}

// An absent timeout means no time limit of its own; `vision` selects the error prefix and the
// extra debug output.
QCoro::Task<std::shared_ptr<const AIResponse>> OpenAIChatService::send(
    Json body, std::optional<std::chrono::milliseconds> timeout, std::shared_ptr<CancelSignal> cancel,
    bool vision) const {
  const QString prefix = vision ? QStringLiteral("Failed to get multi-modal AI response: ")
                                : QStringLiteral("Failed to get AI response: ");
  try {
    if (cancel && cancel->isCancelled()) throw Error(QStringLiteral("The request was cancelled"));
    auto building = buildHeaders();
    const QList<Header> headers = co_await std::move(building);
    // Checked again because fetching the headers can suspend, and a cancellation in that time has
    // no connection to act on yet. Nothing suspends between this check and the connection made
    // below.
    if (cancel && cancel->isCancelled()) throw Error(QStringLiteral("The request was cancelled"));

    QNetworkRequest request(QUrl(v1BaseUrl() + QStringLiteral("/chat/completions")));
    for (const Header& header : headers) request.setRawHeader(header.name, header.value);
    // Redirects are not followed: a 3xx reply comes back as it is and fails the status check for
    // 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Zero turns off Qt's own transfer timeout, leaving the timer and the cancel signal below as
    // the limits set here.
    request.setTransferTimeout(0);
    const QByteArray payload = json::dump(body);

    QElapsedTimer elapsed;
    elapsed.start();
    // The manager, the reply and the timer go from the event loop: this frame can end inside the
    // reply's own finished signal (when a caller's time limit has let go of the call).
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new NetworkAccessManager);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->post(request, payload));
    QPointer<QNetworkReply> guard(reply.get());
    bool timedOut = false;
    bool cancelled = false;
    std::unique_ptr<QTimer, LaterDeleter> timer(new QTimer);
    timer->setSingleShot(true);
    // The clock starts once the headers are ready and the request is posted, so time spent on
    // getting a token does not count. Without a timeout the timer never starts.
    if (timeout) {
      QObject::connect(timer.get(), &QTimer::timeout, reply.get(), [guard, &timedOut] {
        // The flag is set before the abort because abort() makes the reply emit finished, which
        // can resume the waiting code at once; it must already see why the reply ended.
        timedOut = true;
        if (guard) guard->abort();
      });
      timer->start(*timeout);
    }
    QMetaObject::Connection cancelConnection;
    if (cancel) {
      cancelConnection = QObject::connect(cancel.get(), &CancelSignal::cancelled, reply.get(), [guard, &cancelled] {
        cancelled = true;
        if (guard) guard->abort();
      });
    }
    if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
    // From here on neither a late timeout nor a late cancellation may change the outcome. Stopping
    // an idle timer and disconnecting an empty connection do nothing.
    timer->stop();
    QObject::disconnect(cancelConnection);

    // Both flags are tested before the status, since an aborted reply can lack one and would then
    // pass for a connection failure. If both are set, the timeout wins.
    if (timedOut) throw TimeoutFailure(QStringLiteral("OpenAI request timed out"));
    if (cancelled) throw Error(QStringLiteral("The request was cancelled"));
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP status no response arrived, as with a refused connection or a failed host
    // lookup. Replies such as 404 or 500 do have one and go on to the check below.
    if (!statusAttribute.isValid()) throw SocketFailure(reply->errorString(), false);
    const int status = statusAttribute.toInt();
    const QByteArray replyBody = reply->readAll();
    qCDebug(lcGateway) << "gateway reply" << status << "after" << elapsed.elapsed() << "ms";

    // Only 200 counts as success; other 2xx codes are raised as errors too.
    if (status != 200) {
      logError(QStringLiteral("[AI] Gateway call failed with status %1").arg(status),
               Json{{"status", std::to_string(status)}, {"body", replyBody.toStdString()}});
      throw OpenAIServiceError::fromReply(status, replyBody);
    }
    // Anything thrown while reading the reply goes to the general handler, so a malformed body
    // also ends as NETWORK_ERROR despite its status 200.
    auto response = OpenAIResponse::fromJson(json::parse(replyBody));
    if (vision) qCDebug(lcGateway) << "vision reply:" << response->content().left(500);
    co_return std::decay_t<decltype(response)>(response);
  } catch (const OpenAIServiceError& error) {
    // Header failures keep their own code and message this way, without the prefix or a further
    // log entry.
    throw;
  } catch (...) {
    // Timeouts, cancellations and connection failures lose their own type here: the caller gets
    // the one code NETWORK_ERROR and can tell them apart only by the text.
    const QString text = errorText(std::current_exception());
    logError(QStringLiteral("[AI] Gateway call failed: ") + text);
    throw OpenAIServiceError(prefix + text, QStringLiteral("NETWORK_ERROR"));
  }
}

QCoro::Task<std::shared_ptr<const AIResponse>> OpenAIChatService::getChatResponse(
    AIMessageList history, QString systemPrompt, QString userMessage, std::shared_ptr<CancelSignal> cancel) {
  Json body = buildBody(buildTextMessages(history, systemPrompt, userMessage));
  qCDebug(lcGateway) << "chat call, model" << settings_.model << "reasoning effort"
                     << reasoningEffortFor(settings_.thinkingBudget).value_or(QStringLiteral("none"));
  // Text calls pass no timeout, so a caller that wants a limit has to supply a cancel signal.
  auto sending = send(std::move(body), std::nullopt, std::move(cancel), false);
  const std::shared_ptr<const AIResponse> response = co_await std::move(sending);
  co_return std::shared_ptr<const AIResponse>(response);
}

QCoro::Task<std::shared_ptr<const AIResponse>> OpenAIChatService::getChatResponseWithImages(
    AIMessageList history, QByteArray imageBytes, QString imageFormat, QString systemPrompt, QString userMessage,
    std::shared_ptr<CancelSignal> cancel) {
  Json body = buildBody(buildVisionMessages(history, imageBytes, imageFormat, systemPrompt, userMessage));
  // Base64 turns each started group of three bytes into four characters: 10 bytes give (12 / 3) *
  // 4 = 16.
  qCDebug(lcGateway) << "vision call, model" << settings_.model << "image" << imageBytes.size() << "bytes, base64"
                     << ((imageBytes.size() + 2) / 3) * 4 << "bytes, reasoning effort"
                     << reasoningEffortFor(settings_.thinkingBudget).value_or(QStringLiteral("none"));
  // Image calls have the configured time limit in addition to the caller's signal; whichever comes
  // first aborts the request.
  auto sending = send(std::move(body), settings_.visionTimeout, std::move(cancel), true);
  const std::shared_ptr<const AIResponse> response = co_await std::move(sending);
  co_return std::shared_ptr<const AIResponse>(response);
}

}  // namespace brenk
