/*
 * Stores, fetches, probes and pre-signs objects of an S3 service. The put, get and head calls all
 * go through send, which asks for credentials, builds the address, signs the request, waits for
 * the reply and turns a refusal into S3Error. Pre-signing shares the address and host building but
 * sends nothing. Credentials are asked for anew on each request, so a renewal takes effect with
 * the next one. One client can also be placed in a process-wide slot, which must be filled before
 * storage() is used.
 */
#include "brenk_common/platform/s3/s3_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <mutex>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/api/path_segment.h"
#include "brenk_common/api/reply_body.h"
#include "brenk_common/api/reply_holder.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/cognito_auth.h"

namespace brenk {

namespace {

std::shared_ptr<S3Client>& sharedSlot() {
  static std::shared_ptr<S3Client> client;
  return client;
}

// Picks the service's code out of an XML error body: "<Error><Code>NoSuchKey</Code></Error>" gives
// "NoSuchKey". A body without that element, such as an empty one, gives an empty string.
QString errorCodeOf(const QByteArray& body) {
  static const QRegularExpression code(QStringLiteral("<Code>([^<]*)</Code>"));
  const auto match = code.match(QString::fromUtf8(body));
  return match.hasMatch() ? match.captured(1) : QString();
}

QString endpointBase(const QString& endpoint) {
  QString base = endpoint;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

}  // namespace

S3Client::Settings S3Client::Settings::fromConfig() {
  Settings s;
  s.endpoint = Config::values().s3Endpoint;
  s.region = Config::values().awsRegion;
  s.bucket = Config::bucket();
  return s;
}

S3Client::S3Client(Settings settings, S3CredentialsFunction credentials, const Clock* clock,
                   S3IdentityFunction identity)
    : settings_(std::move(settings)),
      credentials_(std::move(credentials)),
      clock_(clock),
      identity_(std::move(identity)),
      network_(std::make_unique<NetworkAccessManager>()) {}

S3Client::~S3Client() {
  // A request still out ends when its reply goes with the manager; that happens on a later turn,
  // never inside this destructor (nor inside a signal of the reply that led to it).
  if (network_) network_.release()->deleteLater();
}

// The function holds only the bare pointer and asks it on each call, so it hands out whatever
// credentials are current then.
S3CredentialsFunction S3Client::credentialsFrom(CognitoAuth* auth) {
  return [auth]() -> QCoro::Task<sigv4::Credentials> {
    const AwsCredentials c = co_await auth->awsCredentials();
    co_return sigv4::Credentials{c.accessKeyId, c.secretKey, c.sessionToken};
  };
}

S3IdentityFunction S3Client::identityFrom(CognitoAuth* auth) {
  return [auth]() -> QCoro::Task<QString> {
    const AwsCredentials c = co_await auth->awsCredentials();
    co_return c.identityId;
  };
}

QCoro::Task<QString> S3Client::signerIdentity() {
  // Once an identity function is set, an empty answer from it raises instead of falling back to
  // the key id, so one client does not switch between two kinds of name.
  if (identity_) {
    QString identity = co_await identity_();
    if (identity.isEmpty()) throw StateError(QStringLiteral("The storage credentials name no identity"));
    co_return identity;
  }
  if (!credentials_) throw StateError(QStringLiteral("The storage client has no credentials"));
  const sigv4::Credentials credentials = co_await credentials_();
  if (credentials.accessKeyId.isEmpty()) throw StateError(QStringLiteral("The storage credentials have no key id"));
  co_return credentials.accessKeyId;
}

void S3Client::setShared(std::shared_ptr<S3Client> client) { sharedSlot() = std::move(client); }

std::shared_ptr<S3Client> S3Client::shared() { return sharedSlot(); }

// The reference holds no share of the client. It stays valid only while the slot or another
// shared_ptr keeps the client alive, so take shared() where setShared may run in between.
S3Client& S3Client::storage() {
  if (!sharedSlot()) throw StateError(QStringLiteral("The storage client is not configured"));
  return *sharedSlot();
}

QUrl S3Client::objectUrl(const QString& bucket, const QString& key) const {
  // Qt drops dot segments from a path, so "content/../../other-bucket/x" would leave its bucket.
  requireNoDotSegments(bucket, "The bucket name");
  requireNoDotSegments(key, "The storage key");
  const QByteArray text = endpointBase(settings_.endpoint).toUtf8() + '/' + sigv4::uriEncode(bucket.toUtf8(), false) +
                          '/' + sigv4::uriEncode(key.toUtf8(), true);
  return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QByteArray S3Client::hostHeader(const QUrl& url) const {
  QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
  const int port = url.port();
  const bool defaultPort = port == -1 || (url.scheme() == QLatin1String("https") && port == 443) ||
                           (url.scheme() == QLatin1String("http") && port == 80);
  if (!defaultPort) host += ':' + QByteArray::number(port);
  return host;
}

namespace {

// The decoded path the signature covers: the endpoint's own path, the bucket and the key.
QByteArray signedPath(const QUrl& url) { return url.path(QUrl::FullyDecoded).toUtf8(); }

}  // namespace

// Arguments are taken by value because the coroutine is suspended while the caller's temporaries
// may end. When an HTTP status is obtained, it is written to a non-null `status` before any
// refusal is raised.
QCoro::Task<QByteArray> S3Client::send(QByteArray method, QString bucket, QString key, QByteArray body, int* status) {
  if (!credentials_) throw StateError(QStringLiteral("The storage client has no credentials"));
  const sigv4::Credentials credentials = co_await credentials_();
  const QUrl url = objectUrl(bucket, key);

  sigv4::Request request;
  request.method = method;
  request.path = signedPath(url);
  request.headers.append(qMakePair(QByteArray("host"), hostHeader(url)));
  request.payloadHash = sigv4::sha256Hex(body);
  // signHeaders appends the date, payload hash and any session token to request.headers, so the
  // copying loop below has to come after it. Headers that are to be signed must be appended before
  // it.
  const QByteArray authorization = sigv4::signHeaders(request, credentials, scope(), clock().now());

  QNetworkRequest networkRequest(url);
  // The signature is bound to this host and path and would not fit a redirect's target. A 3xx
  // answer therefore comes back as it is and raises S3Error below.
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : request.headers) {
    // Qt derives Host from the address itself; hostHeader computes the same value for signing.
    if (name != "host") networkRequest.setRawHeader(name, value);
  }
  networkRequest.setRawHeader("Authorization", authorization);

  // The reply is the manager's child; the holder only watches it, so a client that goes
  // mid-request (and its manager with it) ends the wait with the reply gone.
  QNetworkReply* sent = nullptr;
  if (method == "PUT") {
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    sent = network_->put(networkRequest, body);
  } else if (method == "GET") {
    sent = network_->get(networkRequest);
  } else if (method == "HEAD") {
    sent = network_->head(networkRequest);
  } else {
    sent = network_->sendCustomRequest(networkRequest, method, body);
  }
  ReplyHolder reply(sent);
  // An object's bytes are taken as they come (see reply_body.h).
  ReplyBody received(reply.get());
  const bool finished = co_await detail::waitForReply(reply.get(), settings_.timeout, false);
  if (!finished) {
    // The holder is empty when the reply went away with its manager, hence the check before
    // aborting.
    if (reply) reply->abort();
    throw TimeoutFailure(QStringLiteral("Storage request timed out: %1 %2").arg(QString::fromLatin1(method), key));
  }
  // An answer that broke off (a body shorter than announced, a reset) is a failure, never data.
  const int code = detail::completeStatusOf(reply.get(), received.received());
  const QByteArray bytes = received.take();
  if (status) *status = code;
  if (code < 200 || code > 299) {
    // For HEAD a 404 is an answer, not a failure: the status is already stored, and headObject
    // reads it from there. GET of a missing key still raises.
    if (method == "HEAD" && code == 404) co_return QByteArray();
    // A HEAD answer has no body, so its errors carry the HTTP status with an empty service code.
    const QString serviceCode = errorCodeOf(bytes);
    throw S3Error(QStringLiteral("Storage %1 of %2 failed: HTTP %3%4")
                      .arg(QString::fromLatin1(method), key)
                      .arg(code)
                      .arg(serviceCode.isEmpty() ? QString() : QStringLiteral(" ") + serviceCode),
                  code, serviceCode);
  }
  co_return bytes;
}

QCoro::Task<> S3Client::putObject(QString key, QByteArray bytes, std::optional<QString> bucket) {
  co_await send("PUT", bucket.value_or(settings_.bucket), key, bytes, nullptr);
}

QCoro::Task<QByteArray> S3Client::getObject(QString key, std::optional<QString> bucket) {
  QByteArray bytes = co_await send("GET", bucket.value_or(settings_.bucket), key, {}, nullptr);
  if (!matchesContentKey(key, bytes)) {
    // The transfer itself succeeded, so the error carries status 200 and is told apart by its
    // code.
    throw S3Error(QStringLiteral("The stored object %1 does not match its content key").arg(key), 200,
                  QStringLiteral("BadDigest"));
  }
  co_return bytes;
}

// Keys of another shape, for example with 63 digits or a further path segment, pass without being
// hashed. The comparison ignores case because sha256Hex gives lower case while the key may use
// upper case.
bool S3Client::matchesContentKey(const QString& key, const QByteArray& bytes) {
  static const QRegularExpression contentKey(QStringLiteral("^content/sha256/([0-9a-fA-F]{64})$"));
  const auto match = contentKey.match(key);
  if (!match.hasMatch()) return true;
  return match.captured(1).compare(QString::fromLatin1(sigv4::sha256Hex(bytes)), Qt::CaseInsensitive) == 0;
}

QCoro::Task<bool> S3Client::headObject(QString key, std::optional<QString> bucket) {
  int status = 0;
  co_await send("HEAD", bucket.value_or(settings_.bucket), key, {}, &status);
  co_return status >= 200 && status <= 299;
}

// Works without contacting the storage, so an address is produced even for a key that holds no
// object.
QCoro::Task<QString> S3Client::presignedGetUrl(QString key, qint64 expiresSeconds, std::optional<QString> bucket) {
  if (!credentials_) throw StateError(QStringLiteral("The storage client has no credentials"));
  const sigv4::Credentials credentials = co_await credentials_();
  QUrl url = objectUrl(bucket.value_or(settings_.bucket), key);
  sigv4::Request request;
  request.method = "GET";
  request.path = signedPath(url);
  request.headers.append(qMakePair(QByteArray("host"), hostHeader(url)));
  const QByteArray sig = sigv4::presign(request, credentials, scope(), clock().now(), expiresSeconds);
  // The signature cannot cover itself, so it joins the query only after presign has signed the
  // other parameters.
  request.query.append(qMakePair(QByteArray("X-Amz-Signature"), sig));
  // canonicalQuery is also what presign signed, so the parameters go out with the same escaping.
  // Strict mode keeps those escapes as written.
  url.setQuery(QString::fromLatin1(sigv4::canonicalQuery(request.query)), QUrl::StrictMode);
  co_return url.toString(QUrl::FullyEncoded);
}

}  // namespace brenk
