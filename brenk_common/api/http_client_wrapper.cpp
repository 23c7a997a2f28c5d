#include "brenk_common/api/http_client_wrapper.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <coroutine>

#include "brenk_common/api/exchanges_in_flight.h"
#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/api/one_shot_body.h"
#include "brenk_common/api/reply_deadlines.h"
#include "brenk_common/api/reply_holder.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json_ends_early.h"
#include "brenk_common/utils/jwt_utils.h"

namespace brenk {

// ---- ReplyDeadlines: real timers unless a test replaced them

namespace {

class ReplyTimer final : public ReplyDeadlines::Deadline {
 public:
  ReplyTimer(std::chrono::milliseconds timeout, std::function<void()> expire) : expire_(std::move(expire)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // The expiry may drop this deadline: nothing of it is used after the call.
      std::function<void()> expire = std::move(expire_);
      expire_ = nullptr;
      if (expire) expire();
    });
    timer_.start(timeout);
  }

 private:
  std::function<void()> expire_;
  QTimer timer_;
};

class ReplyTimers final : public ReplyDeadlines {
 public:
  std::unique_ptr<Deadline> arm(std::chrono::milliseconds timeout, std::function<void()> expire) override {
    return std::make_unique<ReplyTimer>(timeout, std::move(expire));
  }
};

std::shared_ptr<ReplyDeadlines>& replacedReplyDeadlines() {
  static std::shared_ptr<ReplyDeadlines> deadlines;
  return deadlines;
}

}  // namespace

ReplyDeadlines& ReplyDeadlines::global() {
  static ReplyTimers timers;
  if (const auto& replaced = replacedReplyDeadlines()) return *replaced;
  return timers;
}

void ReplyDeadlines::setGlobal(std::shared_ptr<ReplyDeadlines> deadlines) { replacedReplyDeadlines() = std::move(deadlines); }

namespace {

enum class WaitFor { Finished, Head, Data };

// Suspends a coroutine until a reply reaches the wanted point, is destroyed, or the time-out
// passes. The wait's state stays in one place while the awaiter itself may be moved.
class ReplyWaiter {
 public:
  ReplyWaiter(QNetworkReply* reply, WaitFor what, std::chrono::milliseconds timeout)
      : state_(std::make_unique<State>()) {
    state_->reply = reply;
    state_->what = what;
    state_->timeout = timeout;
  }

  bool await_ready() const { return state_->satisfied(); }
  void await_suspend(std::coroutine_handle<> handle) {
    State* s = state_.get();
    s->handle = handle;
    auto check = [s] {
      if (s->satisfied()) s->finish();
    };
    s->connections.push_back(QObject::connect(s->reply, &QNetworkReply::finished, check));
    s->connections.push_back(QObject::connect(s->reply, &QObject::destroyed, [s] { s->finish(); }));
    if (s->what != WaitFor::Finished) {
      s->connections.push_back(QObject::connect(s->reply, &QNetworkReply::metaDataChanged, check));
      s->connections.push_back(QObject::connect(s->reply, &QIODevice::readyRead, check));
    }
    if (s->timeout.count() > 0) {
      s->deadline = ReplyDeadlines::global().arm(s->timeout, [s] {
        s->timedOut = true;
        s->finish();
      });
    }
  }
  bool await_resume() const { return !state_->timedOut; }

 private:
  struct State {
    QPointer<QNetworkReply> reply;
    WaitFor what = WaitFor::Finished;
    std::chrono::milliseconds timeout{0};
    // Dropped with the state, never from inside its own expiry.
    std::unique_ptr<ReplyDeadlines::Deadline> deadline;
    std::vector<QMetaObject::Connection> connections;
    std::coroutine_handle<> handle;
    bool timedOut = false;
    bool resumed = false;

    ~State() { disconnectAll(); }
    bool satisfied() const {
      if (!reply || reply->isFinished()) return true;
      if (what == WaitFor::Head) return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      if (what == WaitFor::Data) return reply->bytesAvailable() > 0;
      return false;
    }
    void disconnectAll() {
      for (const auto& c : connections) QObject::disconnect(c);
      connections.clear();
    }
    void finish() {
      if (resumed) return;
      resumed = true;
      disconnectAll();
      if (!timedOut) deadline.reset();
      handle.resume();
    }
  };
  std::unique_ptr<State> state_;
};

QCoro::Task<bool> waitFor(QNetworkReply* reply, WaitFor what, std::chrono::milliseconds timeout) {
  co_return co_await ReplyWaiter(reply, what, timeout);
}

// What the framing of a finished reply's answer tells of its body, `arrived` bytes long. The
// toolkit may finish a reply whose connection closed in the middle of its body as if the close had
// ended it, and it keeps no trace of that; only the body tells. With a Content-Length the body
// must be that long. A chunked or decompressed body has no length to compare: a JSON one must not
// stop in the middle of its text (the toolkit's chunk decoding is out of reach, the JSON's own end
// is not). Answers without a body and empty bodies are whole.
enum class BodyEnd { Whole, CutOff, JsonEndDecides };

BodyEnd bodyEndOf(QNetworkReply* reply, int status, qint64 arrived) {
  if (reply->operation() == QNetworkAccessManager::HeadOperation) return BodyEnd::Whole;
  if ((status >= 100 && status < 200) || status == 204 || status == 304) return BodyEnd::Whole;
  const bool chunked = reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
  const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
  const bool decoded = !encoding.isEmpty() && encoding != "identity";
  if (!chunked && !decoded && reply->hasRawHeader("Content-Length")) {
    bool valid = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&valid);
    return !valid || arrived == announced ? BodyEnd::Whole : BodyEnd::CutOff;
  }
  if (arrived == 0) return BodyEnd::Whole;
  if (!reply->header(QNetworkRequest::ContentTypeHeader).toString().contains(QLatin1String("json"), Qt::CaseInsensitive)) {
    return BodyEnd::Whole;
  }
  return BodyEnd::JsonEndDecides;
}

std::string_view textOf(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Whether the body of a finished reply is all there: `readSoFar` was read of it, the rest is
// unread.
bool answerArrivedWhole(QNetworkReply* reply, int status, const QByteArray& readSoFar) {
  switch (bodyEndOf(reply, status, readSoFar.size() + reply->bytesAvailable())) {
    case BodyEnd::Whole: return true;
    case BodyEnd::CutOff: return false;
    case BodyEnd::JsonEndDecides: break;
  }
  const QByteArray body = readSoFar + reply->peek(reply->bytesAvailable());
  return !json::endsEarly(textOf(body));
}

SocketFailure cutOffFailure(QNetworkReply* reply, qint64 arrived) {
  const QByteArray announced = reply->rawHeader("Content-Length").trimmed();
  return SocketFailure(announced.isEmpty()
                           ? QStringLiteral("The connection closed before the whole answer arrived (%1 bytes, cut off)")
                                 .arg(arrived)
                           : QStringLiteral("The connection closed before the whole answer arrived (%1 of %2 bytes)")
                                 .arg(arrived)
                                 .arg(QString::fromLatin1(announced)),
                       false);
}

// Raises the failure of a cut-off body, `body` being all of it that arrived. A JSON body whose own
// end has to tell is parsed for that, once, and its value handed back for the answer's reader
// (none when the text is malformed: that reader raises it).
std::optional<Json> valueOfWholeBody(QNetworkReply* reply, int status, const QByteArray& body) {
  switch (bodyEndOf(reply, status, body.size())) {
    case BodyEnd::Whole: return std::nullopt;
    case BodyEnd::CutOff: throw cutOffFailure(reply, body.size());
    case BodyEnd::JsonEndDecides: break;
  }
  std::optional<Json> value;
  try {
    value = json::parseUnlessEndsEarly(textOf(body));
  } catch (const FormatError&) {
    // Wrong before its end: whole, and malformed.
    return std::nullopt;
  }
  if (!value) throw cutOffFailure(reply, body.size());
  return value;
}

bool isConnectionLevel(QNetworkReply::NetworkError error) {
  return error != QNetworkReply::NoError && static_cast<int>(error) < 100;
}

QString jsonTextForm(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

bool isPostLike(const QByteArray& method) { return method == "POST" || method == "PATCH"; }

// A manager for one write: its own connection, so the write never rides on a pooled connection
// the server may already have closed. Deleted later, never inside a signal of its replies.
std::shared_ptr<QNetworkAccessManager> oneOffConnection() {
  return std::shared_ptr<QNetworkAccessManager>(new NetworkAccessManager(),
                                                [](QNetworkAccessManager* manager) { manager->deleteLater(); });
}

// Sends a write's body so that Qt cannot send it a second time (see OneShotBody).
QNetworkReply* sendUnrepeatable(QNetworkAccessManager& client, QNetworkRequest request, const QByteArray& method,
                                std::unique_ptr<OneShotBody> body) {
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
  // HTTP/1.1 on a connection that serves this one request; nothing is kept open after it.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setRawHeader("Connection", "close");
  QNetworkReply* reply = client.sendCustomRequest(request, method, body.get());
  body.release()->setParent(reply);
  return reply;
}

// The status of a finished reply that got an answer; raises the SocketFailure of one that got none
// or broke off at the connection.
int statusOfAnswer(QNetworkReply* reply) {
  if (!reply) throw SocketFailure(QStringLiteral("The connection was closed"), false);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const auto error = reply->error();
  // Statuses of the HTTP answer (4xx, 5xx; 400 as ProtocolInvalidOperationError) come as errors
  // of their own and are mapped by status; the connection errors, a request that had to be sent
  // again and a protocol failure (a broken chunk or compression) mean the answer is not whole.
  const bool broken = isConnectionLevel(error) || error == QNetworkReply::ContentReSendError ||
                      error == QNetworkReply::ProtocolFailure;
  if (!status.isValid() || broken) {
    if (error == QNetworkReply::ContentReSendError) {
      throw SocketFailure(QStringLiteral("The connection closed before the answer arrived"), false);
    }
    throw detail::socketFailureOf(reply);
  }
  return status.toInt();
}

struct Exchange {
  QByteArray method;
  QString path;
  std::chrono::milliseconds timeout;
  qint64 maxReplyBytes;
  bool write;
  QString timeoutText;
};

// Waits for the whole answer within the exchange's time-out and maps it: a status of the table,
// or the failure of a reply that broke off. A write that broke off after it was sent may have
// reached the service, and says so.
QCoro::Task<HttpResponse> receive(ReplyHolder& reply, Exchange exchange) {
  auto tooLarge = std::make_shared<bool>(false);
  QNetworkReply* raw = reply.get();
  const qint64 limit = exchange.maxReplyBytes;
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge, limit](qint64 received, qint64 total) {
    if (*tooLarge || limit <= 0 || (received <= limit && total <= limit)) return;
    *tooLarge = true;
    raw->abort();
  });
  const bool inTime = co_await waitFor(raw, WaitFor::Finished, exchange.timeout);
  if (*tooLarge) {
    throw ApiError(QStringLiteral("The answer to %1 %2 is larger than %3 bytes")
                       .arg(QString::fromLatin1(exchange.method), exchange.path)
                       .arg(limit),
                   QStringLiteral("RESPONSE_TOO_LARGE"));
  }
  if (!inTime) throw TimeoutFailure(exchange.timeoutText);
  int code = 0;
  QByteArray bytes;
  std::optional<Json> parsed;
  try {
    if (!reply) throw SocketFailure(QStringLiteral("The connection was closed"), false);
    code = statusOfAnswer(reply.get());
    bytes = reply->readAll();
    parsed = valueOfWholeBody(reply.get(), code, bytes);
  } catch (const SocketFailure& failure) {
    if (!exchange.write || failure.beforeSend()) throw;
    throw NetworkError(QStringLiteral("The connection broke after the request was sent; the request may have "
                                      "reached the service."),
                       QStringLiteral("NETWORK_ERROR"), std::current_exception());
  }
  auto responseHeaders = detail::replyHeaders(reply.get());
  // Only a failure's body is decoded here: an answer's is decoded once, with the answer.
  if (code < 200 || code > 299) {
    if (auto error = HttpClientWrapper::errorForStatus(
            code, HttpResponse::decodeBody(bytes, responseHeaders.value("content-type")))) {
      error->raise();
    }
  }
  co_return HttpResponse::fromParts(code, std::move(responseHeaders), std::move(bytes), std::move(parsed));
}

}  // namespace

namespace detail {

QCoro::Task<bool> waitForReply(QNetworkReply* reply, std::chrono::milliseconds timeout, bool headOnly) {
  return waitFor(reply, headOnly ? WaitFor::Head : WaitFor::Finished, timeout);
}

SocketFailure socketFailureOf(const QNetworkReply* reply) {
  if (!reply) return SocketFailure(QStringLiteral("The connection was closed"), false);
  const auto error = reply->error();
  const bool beforeSend = error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError;
  QString text = reply->errorString();
  if (text.isEmpty()) text = QStringLiteral("The connection failed");
  return SocketFailure(text, beforeSend);
}

int completeStatusOf(QNetworkReply* reply) { return completeStatusOf(reply, QByteArray()); }

int completeStatusOf(QNetworkReply* reply, const QByteArray& readSoFar) {
  const int code = statusOfAnswer(reply);
  if (!answerArrivedWhole(reply, code, readSoFar)) throw cutOffFailure(reply, readSoFar.size() + reply->bytesAvailable());
  return code;
}

QMap<QString, QString> replyHeaders(const QNetworkReply* reply) {
  QMap<QString, QString> headers;
  if (!reply) return headers;
  for (const auto& [name, value] : reply->rawHeaderPairs()) {
    headers.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(value));
  }
  return headers;
}

}  // namespace detail

// ---- StreamedResponse

StreamedResponse::StreamedResponse(QNetworkReply* reply) : reply_(reply) {
  statusCode_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  headers_ = detail::replyHeaders(reply);
}

StreamedResponse::~StreamedResponse() { close(); }

void StreamedResponse::close() {
  ReplyHolder holder(reply_);
  reply_ = nullptr;
}

QCoro::Task<std::optional<QByteArray>> StreamedResponse::nextChunk() {
  while (true) {
    QPointer<QNetworkReply> reply = reply_;
    if (!reply) co_return std::nullopt;
    if (reply->bytesAvailable() > 0) co_return reply->readAll();
    if (reply->isFinished()) {
      if (isConnectionLevel(reply->error()) && reply->error() != QNetworkReply::OperationCanceledError) {
        throw detail::socketFailureOf(reply);
      }
      co_return std::nullopt;
    }
    co_await waitFor(reply, WaitFor::Data, std::chrono::milliseconds(0));
    if (!reply) throw SocketFailure(QStringLiteral("The connection was closed"), false);
  }
}

QCoro::Task<QByteArray> StreamedResponse::readAll() {
  QByteArray all;
  while (auto chunk = co_await nextChunk()) all += *chunk;
  co_return all;
}

// ---- HttpClientWrapper

HttpClientWrapper::HttpClientWrapper(TokenFunction tokenProvider, TokenFunction tokenRefresher, Options options)
    : tokenProvider_(std::move(tokenProvider)),
      tokenRefresher_(std::move(tokenRefresher)),
      options_(std::move(options)),
      currentToken_(options_.initialToken) {
  socketClient();
}

HttpClientWrapper::HttpClientWrapper(TokenFunction tokenProvider, TokenFunction tokenRefresher)
    : HttpClientWrapper(std::move(tokenProvider), std::move(tokenRefresher), Options{}) {}

HttpClientWrapper::HttpClientWrapper(std::shared_ptr<TokenSource> source, Options options)
    : HttpClientWrapper(
          [source]() { return source->getAccessToken(false); }, [source]() { return source->getAccessToken(true); },
          std::move(options)) {}

HttpClientWrapper::~HttpClientWrapper() {
  // Deleting the managers ends the replies still in flight, and their waiters resume at once,
  // inside this destructor: those exchanges end there and try nothing again on a client that is
  // going (nor, after a wait, on one that is gone).
  *closing_ = true;
  socketClient_.reset();
  streamingClients_.reset();
}

std::shared_ptr<HttpClientWrapper> HttpClientFactory::createRefreshableClient(QMap<QString, QString> defaultHeaders,
                                                                              TokenFunction refresh,
                                                                              std::optional<QString> initialToken,
                                                                              RetrySleeper sleeper) {
  HttpClientWrapper::Options options;
  options.defaultHeaders = std::move(defaultHeaders);
  options.initialToken = std::move(initialToken);
  options.sleeper = std::move(sleeper);
  return std::make_shared<HttpClientWrapper>(refresh, refresh, std::move(options));
}

QNetworkAccessManager& HttpClientWrapper::socketClient() {
  if (!socketClient_) {
    socketClient_ = std::make_unique<NetworkAccessManager>();
    socketClient_->setAutoDeleteReplies(false);
  }
  return *socketClient_;
}

QNetworkAccessManager& HttpClientWrapper::newStreamingClient() {
  // A stream holds its connection for as long as it lasts, so each one gets a manager (and so a
  // connection pool) of its own: open streams never queue a new one behind the per-host limit.
  if (!streamingClients_) streamingClients_ = std::make_unique<QObject>();
  return *new NetworkAccessManager(streamingClients_.get());
}

void HttpClientWrapper::dispose() {
  // Replies are children of their manager; deleting it later ends them and wakes their waiters.
  if (socketClient_) socketClient_.release()->deleteLater();
  if (streamingClients_) streamingClients_.release()->deleteLater();
}

QCoro::Task<QString> HttpClientWrapper::getCurrentToken() {
  if (!currentToken_ || currentToken_->isEmpty() || JwtUtils::isTokenExpired(*currentToken_)) {
    if (tokenProvider_) {
      std::optional<QString> fresh = co_await tokenProvider_();
      currentToken_ = std::move(fresh);
    } else {
      currentToken_.reset();
    }
  }
  // A copy: QCoro moves from a non-const lvalue given to co_return.
  if (currentToken_ && !currentToken_->isEmpty()) co_return QString(*currentToken_);
  throw ApiError(QStringLiteral("No authentication token available"), QStringLiteral("NO_TOKEN"));
}

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> HttpClientWrapper::buildHeaders() {
  const QString token = co_await getCurrentToken();
  QList<QPair<QByteArray, QByteArray>> headers;
  headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
  headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  for (auto it = options_.defaultHeaders.cbegin(); it != options_.defaultHeaders.cend(); ++it) {
    const QByteArray name = it.key().toUtf8();
    const QByteArray value = it.value().toUtf8();
    bool replaced = false;
    for (auto& header : headers) {
      if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
        header = {name, value};
        replaced = true;
      }
    }
    if (!replaced) headers.append(qMakePair(name, value));
  }
  co_return headers;
}

QByteArray HttpClientWrapper::encodeBody(const HttpBody& body) {
  if (const auto* text = std::get_if<QString>(&body)) return text->toUtf8();
  if (const auto* value = std::get_if<Json>(&body)) return json::dump(*value);
  return {};
}

std::shared_ptr<const ApiError> HttpClientWrapper::errorForStatus(int status, const QString& body) {
  if (status >= 200 && status <= 299) return nullptr;
  std::shared_ptr<ApiError> error = errorKindForStatus(status, body);
  error->setHttpStatus(status);
  return error;
}

std::shared_ptr<ApiError> HttpClientWrapper::errorKindForStatus(int status, const QString& body) {
  if (status == 401) {
    return std::make_shared<AuthenticationError>(QStringLiteral("Authentication failed. Please login again."),
                                                 QStringLiteral("TOKEN_EXPIRED"), body);
  }
  if (status == 403) {
    return std::make_shared<AuthorizationError>(QStringLiteral("Access denied: ") + body, QStringLiteral("FORBIDDEN"),
                                                body);
  }
  if (status == 400) {
    return std::make_shared<ValidationError>(QStringLiteral("Invalid request: ") + body,
                                             QStringLiteral("VALIDATION_ERROR"), body);
  }
  if (status == 422) {
    QString message = QStringLiteral("Unprocessable request");
    QString code = QStringLiteral("HTTP_422");
    try {
      const Json parsed = json::parse(body.toUtf8());
      if (parsed.is_object()) {
        const auto member = [&](const char* key) -> const Json* {
          const auto it = parsed.find(key);
          return it == parsed.end() || it->is_null() ? nullptr : &*it;
        };
        if (const Json* e = member("error")) {
          message = jsonTextForm(*e);
        } else if (const Json* m = member("message")) {
          message = jsonTextForm(*m);
        }
        if (const Json* c = member("code")) code = jsonTextForm(*c);
      }
    } catch (...) {
    }
    return std::make_shared<ApiError>(message, code, body);
  }
  if (status >= 500) {
    return std::make_shared<ServerError>(QStringLiteral("Server error occurred. Please try again later."), status,
                                         QStringLiteral("SERVER_ERROR"), body);
  }
  return std::make_shared<ApiError>(QStringLiteral("HTTP error %1: ").arg(status) + body,
                                    QStringLiteral("HTTP_%1").arg(status), body);
}

RetryConfig HttpClientWrapper::policyFor(const QByteArray& method, std::optional<RetryConfig> retry) const {
  RetryConfig config = retry.value_or(RetryConfig::defaults());
  if (isPostLike(method) && !config.shouldRetry) {
    // A POST or PATCH that reached the service may have acted (an invoice, a quote, a key); it is
    // repeated only when it certainly was not sent, or when the token was refused.
    config.shouldRetry = [](const ApiError& error) {
      if (dynamic_cast<const AuthenticationError*>(&error)) return error.code() == QStringLiteral("TOKEN_EXPIRED");
      if (dynamic_cast<const NetworkError*>(&error)) {
        try {
          if (auto cause = error.cause()) std::rethrow_exception(cause);
        } catch (const SocketFailure& failure) {
          return failure.beforeSend();
        } catch (...) {
        }
      }
      return false;
    };
  }
  config.shouldRetry = [closing = closing_, decide = std::move(config.shouldRetry)](const ApiError& error) {
    if (*closing) return false;
    return decide ? decide(error) : ApiRetry::defaultShouldRetry(error);
  };
  return config;
}

QCoro::Task<> HttpClientWrapper::onRetry(const ApiError& error, int /*attempt*/) {
  if (!dynamic_cast<const AuthenticationError*>(&error) || error.code() != QStringLiteral("TOKEN_EXPIRED")) co_return;
  std::exception_ptr failure;
  try {
    if (!tokenRefresher_) throw StateError(QStringLiteral("no token refresher"));
    std::optional<QString> fresh = co_await tokenRefresher_();
    currentToken_ = std::move(fresh);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(QStringLiteral("❌ Failed to refresh token: ") + errorText(failure));
}

QCoro::Task<> HttpClientWrapper::refreshAccessToken() {
  std::exception_ptr failure;
  try {
    if (!tokenRefresher_) throw StateError(QStringLiteral("no token refresher"));
    std::optional<QString> fresh = co_await tokenRefresher_();
    if (fresh && !fresh->isEmpty()) currentToken_ = std::move(fresh);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(QStringLiteral("❌ Failed to refresh token: ") + errorText(failure));
}

QCoro::Task<HttpResponse> HttpClientWrapper::sendOnce(QByteArray method, QString url, std::optional<QByteArray> body,
                                                      std::chrono::milliseconds timeout) {
  const auto headers = co_await buildHeaders();
  QNetworkRequest request{QUrl(url)};
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  const bool write = isPostLike(method);
  std::shared_ptr<QNetworkAccessManager> connection;
  QNetworkReply* sent = nullptr;
  if (write) {
    connection = oneOffConnection();
    sent = sendUnrepeatable(*connection, request, method, std::make_unique<OneShotBody>(body.value_or(QByteArray())));
  } else {
    sent = body ? socketClient().sendCustomRequest(request, method, *body)
                : socketClient().sendCustomRequest(request, method);
  }
  ReplyHolder reply(sent);
  const QString path = QUrl(url).path();
  // Named values: GCC 12 destroys a temporary inside a co_await expression twice.
  Exchange exchange{method, path, timeout, options_.maxReplyBytes, write,
                    QStringLiteral("%1 %2 did not complete within %3 ms")
                        .arg(QString::fromLatin1(method), path)
                        .arg(timeout.count())};
  QCoro::Task<HttpResponse> answer = receive(reply, std::move(exchange));
  co_return co_await std::move(answer);
}

QCoro::Task<HttpResponse> HttpClientWrapper::executeWithRetry(QByteArray method, QString url,
                                                              std::optional<QByteArray> body,
                                                              std::optional<RetryConfig> retry,
                                                              std::chrono::milliseconds timeout) {
  const RestExchangeInFlight counted;
  std::function<QCoro::Task<HttpResponse>()> attempt = [this, method, url, body, timeout]() {
    return sendOnce(method, url, body, timeout);
  };
  co_return co_await ApiRetry::withRetry<HttpResponse>(
      std::move(attempt), policyFor(method, std::move(retry)),
      [this](const ApiError& error, int n) { return onRetry(error, n); }, options_.sleeper);
}

QCoro::Task<HttpResponse> HttpClientWrapper::get(QString url, QString /*operationName*/,
                                                 std::optional<RetryConfig> retry) {
  return executeWithRetry("GET", std::move(url), std::nullopt, std::move(retry), options_.defaultTimeout);
}

QCoro::Task<HttpResponse> HttpClientWrapper::post(QString url, HttpBody body, QString /*operationName*/,
                                                  std::optional<RetryConfig> retry,
                                                  std::optional<std::chrono::milliseconds> timeout) {
  return executeWithRetry("POST", std::move(url), encodeBody(body), std::move(retry),
                          timeout.value_or(options_.defaultTimeout));
}

QCoro::Task<HttpResponse> HttpClientWrapper::put(QString url, QString /*operationName*/, HttpBody body) {
  return executeWithRetry("PUT", std::move(url), encodeBody(body), std::nullopt, options_.defaultTimeout);
}

QCoro::Task<HttpResponse> HttpClientWrapper::patch(QString url, Json body, QString /*operationName*/) {
  return executeWithRetry("PATCH", std::move(url), json::dump(body), std::nullopt, options_.defaultTimeout);
}

QCoro::Task<HttpResponse> HttpClientWrapper::del(QString url, std::optional<Json> body, QString /*operationName*/) {
  std::optional<QByteArray> encoded;
  if (body) encoded = json::dump(*body);
  return executeWithRetry("DELETE", std::move(url), std::move(encoded), std::nullopt, options_.defaultTimeout);
}

QCoro::Task<HttpResponse> HttpClientWrapper::sendMultipartOnce(QString url, QMap<QString, QString> fields,
                                                               MultipartPartsFunction files) {
  const QString token = co_await getCurrentToken();
  MultipartBody form;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) form.addField(it.key(), it.value());
  std::vector<MultipartFilePart> parts = files ? files() : std::vector<MultipartFilePart>{};
  for (auto& file : parts) {
    if (file.device) {
      form.addFile(file.fieldName, file.fileName, file.contentType, std::move(file.device));
    } else {
      form.addFile(file.fieldName, file.fileName, file.contentType, file.bytes);
    }
  }
  QNetworkRequest request{QUrl(url)};
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
  // A one-off connection of its own for the long upload.
  auto connection = oneOffConnection();
  ReplyHolder reply(sendUnrepeatable(*connection, request, "POST", form.take()));
  Exchange exchange{"POST", QUrl(url).path(), options_.multipartTimeout, options_.maxReplyBytes, true,
                    QStringLiteral("The upload was not answered within %1 ms").arg(options_.multipartTimeout.count())};
  QCoro::Task<HttpResponse> answer = receive(reply, std::move(exchange));
  co_return co_await std::move(answer);
}

QCoro::Task<HttpResponse> HttpClientWrapper::multipartPost(QString url, QMap<QString, QString> fields,
                                                           MultipartPartsFunction files) {
  const RestExchangeInFlight counted;
  std::function<QCoro::Task<HttpResponse>()> attempt = [this, url, fields, files]() {
    return sendMultipartOnce(url, fields, files);
  };
  co_return co_await ApiRetry::withRetry<HttpResponse>(
      std::move(attempt), policyFor("POST", std::nullopt),
      [this](const ApiError& error, int n) { return onRetry(error, n); }, options_.sleeper);
}

QCoro::Task<std::unique_ptr<StreamedResponse>> HttpClientWrapper::sendStreaming(StreamingRequest prepared) {
  const QString token = co_await getCurrentToken();
  QNetworkRequest request{QUrl(prepared.url)};
  for (const auto& [name, value] : prepared.headers) request.setRawHeader(name, value);
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  for (auto it = options_.defaultHeaders.cbegin(); it != options_.defaultHeaders.cend(); ++it) {
    const QByteArray name = it.key().toUtf8();
    if (!request.hasRawHeader(name)) request.setRawHeader(name, it.value().toUtf8());
  }
  QNetworkAccessManager& client = newStreamingClient();
  ReplyHolder reply(prepared.body.isEmpty() && prepared.method == "GET"
                        ? client.sendCustomRequest(request, prepared.method)
                        : client.sendCustomRequest(request, prepared.method, prepared.body));
  // The stream's manager goes with its reply.
  QObject::connect(reply.get(), &QObject::destroyed, &client, &QObject::deleteLater);
  if (!co_await waitFor(reply.get(), WaitFor::Head, options_.streamHeadTimeout)) {
    throw TimeoutFailure(
        QStringLiteral("The stream was not answered within %1 ms").arg(options_.streamHeadTimeout.count()));
  }
  if (!reply) throw SocketFailure(QStringLiteral("The connection was closed"), false);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) throw detail::socketFailureOf(reply.get());
  const int code = status.toInt();
  if (code == 401 || code == 403) {
    throw AuthenticationError(QStringLiteral("SSE authentication failed"), QStringLiteral("TOKEN_EXPIRED"),
                              QStringLiteral("HTTP %1").arg(code));
  }
  co_return std::make_unique<StreamedResponse>(reply.release());
}

}  // namespace brenk
