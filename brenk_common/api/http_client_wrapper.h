#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/api_retry.h"
#include "brenk_common/api/http_response.h"
#include "brenk_common/api/retry_config.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Supplies an access token; none means nobody can be authenticated.
using TokenFunction = std::function<QCoro::Task<std::optional<QString>>()>;

// Where the client takes its tokens from. The signed-in session implements it.
class TokenSource {
 public:
  virtual ~TokenSource() = default;
  // The cached token, or a fresh one when due; `forceRefresh` always asks for a new one.
  virtual QCoro::Task<std::optional<QString>> getAccessToken(bool forceRefresh) = 0;
};

// A request body: none, a text sent unchanged, or a JSON value sent encoded.
using HttpBody = std::variant<std::monostate, QString, Json>;

// One file of a multipart upload. The content is read once, so each attempt gets new parts.
struct MultipartFilePart {
  QString fieldName;
  QString fileName;
  QString contentType = QStringLiteral("application/octet-stream");
  QByteArray bytes;                   // used when no device is given
  std::unique_ptr<QIODevice> device;  // read while sending
};
using MultipartPartsFunction = std::function<std::vector<MultipartFilePart>()>;

// A request prepared by a streaming service.
struct StreamingRequest {
  QByteArray method = "GET";
  QString url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
};

// The head of a streamed answer and its body as it arrives.
class StreamedResponse {
 public:
  explicit StreamedResponse(QNetworkReply* reply);
  ~StreamedResponse();
  StreamedResponse(const StreamedResponse&) = delete;
  StreamedResponse& operator=(const StreamedResponse&) = delete;

  int statusCode() const { return statusCode_; }
  const QMap<QString, QString>& headers() const { return headers_; }
  // The next bytes of the body as soon as some arrive; none at the end of the stream. A broken
  // connection raises SocketFailure.
  QCoro::Task<std::optional<QByteArray>> nextChunk();
  // The rest of the body.
  QCoro::Task<QByteArray> readAll();
  // Stops reading and closes the connection.
  void close();

 private:
  // The reply goes with its manager (a disposed client deletes them): a stream kept past that
  // reads as closed.
  QPointer<QNetworkReply> reply_;
  int statusCode_ = 0;
  QMap<QString, QString> headers_;
};

// The one authenticated client of the REST back end: a fresh bearer token before every attempt,
// the retry policy, statuses mapped to ApiError kinds, each attempt bounded by its time-out.
// Keep it alive (shared_ptr) while requests run.
class HttpClientWrapper {
 public:
  struct Options {
    std::chrono::milliseconds defaultTimeout{30000};
    std::chrono::milliseconds multipartTimeout{300000};  // the upload and its whole answer
    std::chrono::milliseconds streamHeadTimeout{30000};
    // A larger answer is refused (RESPONSE_TOO_LARGE) rather than held in memory.
    qint64 maxReplyBytes = qint64(64) * 1024 * 1024;
    QMap<QString, QString> defaultHeaders;
    std::optional<QString> initialToken;
    RetrySleeper sleeper;  // the waits between attempts; real timers when empty
  };

  HttpClientWrapper(TokenFunction tokenProvider, TokenFunction tokenRefresher, Options options);
  HttpClientWrapper(TokenFunction tokenProvider, TokenFunction tokenRefresher = {});
  // Provider and refresher from a token source (the refresher forces a new token).
  HttpClientWrapper(std::shared_ptr<TokenSource> source, Options options);
  ~HttpClientWrapper();
  HttpClientWrapper(const HttpClientWrapper&) = delete;
  HttpClientWrapper& operator=(const HttpClientWrapper&) = delete;

  QCoro::Task<HttpResponse> get(QString url, QString operationName = {}, std::optional<RetryConfig> retry = {});
  QCoro::Task<HttpResponse> post(QString url, HttpBody body = {}, QString operationName = {},
                                 std::optional<RetryConfig> retry = {},
                                 std::optional<std::chrono::milliseconds> timeout = {});
  QCoro::Task<HttpResponse> put(QString url, QString operationName, HttpBody body = {});
  QCoro::Task<HttpResponse> patch(QString url, Json body, QString operationName = {});
  QCoro::Task<HttpResponse> del(QString url, std::optional<Json> body = {}, QString operationName = {});
  QCoro::Task<HttpResponse> multipartPost(QString url, QMap<QString, QString> fields, MultipartPartsFunction files);
  // Sends a streaming request once; 401/403 raise AuthenticationError "SSE authentication
  // failed", any other status is handed back. Connection failures and the head time-out are
  // raised as they are (SocketFailure, TimeoutFailure).
  QCoro::Task<std::unique_ptr<StreamedResponse>> sendStreaming(StreamingRequest request);
  // Closes the connections; the next request opens new ones.
  void dispose();
  // Asks the token refresher for a new access token and keeps it (a stream refused its token);
  // a failure is logged and leaves the current token.
  QCoro::Task<> refreshAccessToken();

  const std::optional<QString>& currentToken() const { return currentToken_; }
  void setCurrentToken(std::optional<QString> token) { currentToken_ = std::move(token); }
  const QMap<QString, QString>& defaultHeaders() const { return options_.defaultHeaders; }
  void setDefaultHeaders(QMap<QString, QString> headers) { options_.defaultHeaders = std::move(headers); }
  std::chrono::milliseconds defaultTimeout() const { return options_.defaultTimeout; }

  // Maps a non-success status to its error; none for 200 to 299.
  // The error carries the status (`httpStatus`) and the body (its details text).
  static std::shared_ptr<const ApiError> errorForStatus(int status, const QString& body);

 private:
  static std::shared_ptr<ApiError> errorKindForStatus(int status, const QString& body);
  QCoro::Task<QString> getCurrentToken();
  QCoro::Task<QList<QPair<QByteArray, QByteArray>>> buildHeaders();
  QCoro::Task<HttpResponse> executeWithRetry(QByteArray method, QString url, std::optional<QByteArray> body,
                                             std::optional<RetryConfig> retry, std::chrono::milliseconds timeout);
  QCoro::Task<HttpResponse> sendOnce(QByteArray method, QString url, std::optional<QByteArray> body,
                                     std::chrono::milliseconds timeout);
  QCoro::Task<HttpResponse> sendMultipartOnce(QString url, QMap<QString, QString> fields,
                                              MultipartPartsFunction files);
  QCoro::Task<> onRetry(const ApiError& error, int attempt);
  RetryConfig policyFor(const QByteArray& method, std::optional<RetryConfig> retry) const;
  QNetworkAccessManager& socketClient();
  QNetworkAccessManager& newStreamingClient();
  static QByteArray encodeBody(const HttpBody& body);

  TokenFunction tokenProvider_;
  TokenFunction tokenRefresher_;
  Options options_;
  std::optional<QString> currentToken_;
  std::unique_ptr<QNetworkAccessManager> socketClient_;
  std::unique_ptr<QObject> streamingClients_;  // parent of one manager per open stream
  // Set as the client goes; read by the retry policy of exchanges that outlive it.
  std::shared_ptr<bool> closing_ = std::make_shared<bool>(false);
};

class HttpClientFactory {
 public:
  // A client whose provider and refresher are both `refresh`, 30 s default time-out, waiting
  // between attempts through `sleeper` (empty: real timers).
  static std::shared_ptr<HttpClientWrapper> createRefreshableClient(QMap<QString, QString> defaultHeaders,
                                                                    TokenFunction refresh,
                                                                    std::optional<QString> initialToken,
                                                                    RetrySleeper sleeper = {});
};

namespace detail {
// Waits until the reply finished (or, with `headOnly`, its status arrived) or `timeout` passed;
// gives false on time-out. A zero time-out waits without limit.
QCoro::Task<bool> waitForReply(QNetworkReply* reply, std::chrono::milliseconds timeout, bool headOnly);
// The SocketFailure of a reply that ended without an HTTP status.
SocketFailure socketFailureOf(const QNetworkReply* reply);
// The status of a finished, unread reply whose answer arrived whole; raises SocketFailure when
// there was no answer or it broke off (a body shorter than announced, a chunked or compressed JSON
// body that ends early, a reset, a request Qt would have had to send again).
int completeStatusOf(QNetworkReply* reply);
// The same for a reply whose body has been read as it came: `readSoFar` is what was read.
int completeStatusOf(QNetworkReply* reply, const QByteArray& readSoFar);
QMap<QString, QString> replyHeaders(const QNetworkReply* reply);
}  // namespace detail

}  // namespace brenk
