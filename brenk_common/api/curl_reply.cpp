#include "brenk_common/api/curl_reply.h"

#include <QUrl>
#include <algorithm>
#include <cstring>

namespace brenk {

namespace {

// The toolkit's error for an HTTP status of 400 and above.
QNetworkReply::NetworkError errorOfHttpStatus(long status) {
  switch (status) {
    case 400:
    case 418:
      return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
      return QNetworkReply::AuthenticationRequiredError;
    case 403:
      return QNetworkReply::ContentAccessDenied;
    case 404:
      return QNetworkReply::ContentNotFoundError;
    case 405:
      return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
      return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
      return QNetworkReply::ContentConflictError;
    case 410:
      return QNetworkReply::ContentGoneError;
    case 500:
      return QNetworkReply::InternalServerError;
    case 501:
      return QNetworkReply::OperationNotImplementedError;
    case 503:
      return QNetworkReply::ServiceUnavailableError;
    default:
      return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
  }
}

// The toolkit's error for what ended a curl transfer. Refused connections and unknown hosts are
// the only failures known to come before anything was sent.
QNetworkReply::NetworkError errorOfCurlResult(CURLcode result) {
  switch (result) {
    case CURLE_COULDNT_CONNECT:
      return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
      return QNetworkReply::HostNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
      return QNetworkReply::TimeoutError;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return QNetworkReply::RemoteHostClosedError;
    case CURLE_SEND_FAIL_REWIND:
      return QNetworkReply::ContentReSendError;
    case CURLE_TOO_MANY_REDIRECTS:
      return QNetworkReply::TooManyRedirectsError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return QNetworkReply::ProtocolFailure;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return QNetworkReply::ProtocolUnknownError;
    default:
      return QNetworkReply::UnknownNetworkError;
  }
}

// How long a kept connection may have been idle to carry the next request: below the keep-alive
// of common servers (five seconds is frequent), so that a request seldom leaves on a connection
// the server is closing.
constexpr long kMaxIdleSecondsForReuse = 4;

bool isRedirectStatus(long status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray verbOf(QNetworkAccessManager::Operation operation, const QNetworkRequest& request) {
  switch (operation) {
    case QNetworkAccessManager::HeadOperation:
      return "HEAD";
    case QNetworkAccessManager::GetOperation:
      return "GET";
    case QNetworkAccessManager::PutOperation:
      return "PUT";
    case QNetworkAccessManager::PostOperation:
      return "POST";
    case QNetworkAccessManager::DeleteOperation:
      return "DELETE";
    default:
      return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
  }
}

QByteArray trimmedLine(const char* data, size_t length) { return QByteArray(data, static_cast<qsizetype>(length)).trimmed(); }

}  // namespace

CurlReply::CurlReply(std::shared_ptr<CurlMulti> multi, QNetworkAccessManager::Operation operation,
                     const QNetworkRequest& request, QIODevice* outgoingData, Settings settings, QObject* parent)
    : QNetworkReply(parent), multi_(std::move(multi)), settings_(settings), upload_(outgoingData) {
  setRequest(request);
  setUrl(request.url());
  setOperation(operation);
  QIODevice::open(QIODevice::ReadOnly);
  easy_ = curl_easy_init();
  configure(operation, request);
  transferTimer_.setSingleShot(true);
  connect(&transferTimer_, &QTimer::timeout, this, [this] {
    if (moved_) {
      restartTransferTimer();
    } else {
      abort();
    }
  });
  running_ = true;
  multi_->add(easy_, this);
  restartTransferTimer();
}

CurlReply::~CurlReply() {
  detach();
  curl_easy_cleanup(easy_);
  curl_slist_free_all(requestHeaders_);
}

void CurlReply::configure(QNetworkAccessManager::Operation operation, const QNetworkRequest& request) {
  curl_easy_setopt(easy_, CURLOPT_URL, request.url().toEncoded(QUrl::RemoveFragment).constData());
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // The access manager sends only requests without a proxy this way; none from the environment.
  curl_easy_setopt(easy_, CURLOPT_PROXY, "");
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy_, CURLOPT_MAXAGE_CONN, kMaxIdleSecondsForReuse);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, settings_.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(settings_.maxRedirects));
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlReply::onHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlReply::onBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);

  const QByteArray verb = verbOf(operation, request);
  if (upload_ && !upload_->isOpen()) upload_->open(QIODevice::ReadOnly);
  if (upload_) {
    const QVariant length = request.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
      uploadSize_ = length.toLongLong();
    } else if (!upload_->isSequential()) {
      uploadSize_ = upload_->size() - upload_->pos();
    }
    uploadStart_ = upload_->pos();
    curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &CurlReply::onUpload);
    curl_easy_setopt(easy_, CURLOPT_READDATA, this);
    curl_easy_setopt(easy_, CURLOPT_SEEKFUNCTION, &CurlReply::onSeek);
    curl_easy_setopt(easy_, CURLOPT_SEEKDATA, this);
  }

  bool sendsItsOwnLength = false;
  if (verb == "HEAD") {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (verb == "POST") {
    // A true POST, so that curl turns it into a GET after a 301, 302 or 303 as browsers do.
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    if (upload_) {
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(uploadSize_));
      sendsItsOwnLength = true;
    } else {
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }
  } else if (upload_) {
    curl_easy_setopt(easy_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadSize_));
    sendsItsOwnLength = true;
    if (verb != "PUT") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, verb.constData());
  } else if (verb != "GET") {
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, verb.constData());
  }

  bool ownEncoding = false;
  for (const QByteArray& name : request.rawHeaderList()) {
    if (sendsItsOwnLength && name.compare("Content-Length", Qt::CaseInsensitive) == 0) continue;
    if (name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0) ownEncoding = true;
    const QByteArray value = request.rawHeader(name);
    if (name.compare("Connection", Qt::CaseInsensitive) == 0 && value.trimmed().toLower() == "close") {
      curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    }
    // "Name;" is curl's form of a header sent with an empty value.
    const QByteArray line = value.isEmpty() ? name + ";" : name + ": " + value;
    requestHeaders_ = curl_slist_append(requestHeaders_, line.constData());
  }
  // No "Expect: 100-continue" round trip before a body, as the toolkit sends none.
  requestHeaders_ = curl_slist_append(requestHeaders_, "Expect:");
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, requestHeaders_);
  // As the toolkit does: compressed answers are asked for and decoded, unless the caller asked for
  // an encoding itself.
  if (!ownEncoding) curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
}

size_t CurlReply::onHeader(char* data, size_t size, size_t count, void* self) {
  auto* reply = static_cast<CurlReply*>(self);
  const size_t length = size * count;
  const QByteArray line = trimmedLine(data, length);
  Head& head = reply->head_;
  if (line.startsWith("HTTP/")) {
    // A new answer: an interim one (100 Continue) or the next after a redirect replaces the last.
    head = Head{};
    reply->headFinal_ = false;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() >= 2) head.status = parts.at(1).toLong();
    const qsizetype reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
    if (reasonAt > 0) head.reason = line.mid(reasonAt + 1);
  } else if (line.isEmpty()) {
    if (head.status >= 200) head.complete = true;
  } else if ((data[0] == ' ' || data[0] == '\t') && !head.headers.isEmpty()) {
    head.headers.last().second += ' ' + line;
  } else {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  return length;
}

size_t CurlReply::onBody(char* data, size_t size, size_t count, void* self) {
  auto* reply = static_cast<CurlReply*>(self);
  const size_t length = size * count;
  reply->headFinal_ = true;
  reply->body_.append(data, static_cast<qsizetype>(length));
  reply->unannounced_ += static_cast<qint64>(length);
  reply->moved_ = true;
  return length;
}

size_t CurlReply::onUpload(char* data, size_t size, size_t count, void* self) {
  auto* reply = static_cast<CurlReply*>(self);
  QIODevice* device = reply->upload_;
  if (!device) {
    reply->uploadFailed_ = true;
    return CURL_READFUNC_ABORT;
  }
  qint64 wanted = static_cast<qint64>(size * count);
  if (reply->uploadSize_ >= 0) wanted = std::min(wanted, reply->uploadSize_ - reply->uploaded_);
  if (wanted <= 0) return 0;
  const qint64 got = device->read(data, wanted);
  if (got < 0) {
    reply->uploadFailed_ = true;
    return CURL_READFUNC_ABORT;
  }
  if (got == 0) {
    if (device->atEnd() && !device->isSequential()) return 0;
    if (reply->uploadSize_ < 0 && device->atEnd()) return 0;
    // A streamed body with nothing to give yet: the transfer waits for more.
    reply->uploadWaits_ = true;
    return CURL_READFUNC_PAUSE;
  }
  reply->uploaded_ += got;
  reply->moved_ = true;
  return static_cast<size_t>(got);
}

int CurlReply::onSeek(void* self, curl_off_t offset, int origin) {
  auto* reply = static_cast<CurlReply*>(self);
  QIODevice* device = reply->upload_;
  // A body that cannot be rewound is not sent again (curl then fails with a rewind error).
  if (!device || device->isSequential() || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
  if (!device->seek(reply->uploadStart_ + offset)) return CURL_SEEKFUNC_FAIL;
  reply->uploaded_ = offset;
  return CURL_SEEKFUNC_OK;
}

bool CurlReply::awaitsRedirect() const {
  if (!settings_.followRedirects || !isRedirectStatus(head_.status)) return false;
  return std::any_of(head_.headers.cbegin(), head_.headers.cend(),
                     [](const auto& header) { return header.first.compare("Location", Qt::CaseInsensitive) == 0; });
}

void CurlReply::publishHead() {
  headPublished_ = true;
  setAttribute(QNetworkRequest::HttpStatusCodeAttribute, static_cast<int>(head_.status));
  setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, head_.reason);
  // Repeated headers are joined as the toolkit joins them.
  QList<QPair<QByteArray, QByteArray>> joined;
  for (const auto& header : head_.headers) {
    const auto& [name, value] = header;
    auto same = std::find_if(joined.begin(), joined.end(), [&header](const auto& seen) {
      return seen.first.compare(header.first, Qt::CaseInsensitive) == 0;
    });
    if (same == joined.end()) {
      joined.append({name, value});
    } else {
      same->second += (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + value;
    }
  }
  QByteArray encoding;
  for (const auto& [name, value] : joined) {
    setRawHeader(name, value);
    if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) encoding = value.trimmed().toLower();
    if (name.compare("Location", Qt::CaseInsensitive) == 0 && isRedirectStatus(head_.status)) {
      setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(value));
    }
  }
  const QVariant length = header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && (encoding.isEmpty() || encoding == "identity")) announcedLength_ = length.toLongLong();
  char* effective = nullptr;
  if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    setUrl(QUrl::fromEncoded(QByteArray(effective)));
  }
  emit metaDataChanged();
}

void CurlReply::progressed() {
  const QPointer<CurlReply> self(this);
  if (uploadWaits_ && upload_) {
    uploadWaits_ = false;
    // Picked up again when the body has more to give.
    connect(
        upload_.data(), &QIODevice::readyRead, this, [this] { multi_->resume(easy_); }, Qt::SingleShotConnection);
  }
  if (!headPublished_ && head_.complete && (headFinal_ || !awaitsRedirect())) {
    publishHead();
    if (!self) return;
  }
  if (headPublished_ && unannounced_ > 0) {
    received_ += unannounced_;
    unannounced_ = 0;
    emit readyRead();
    if (!self) return;
    emit downloadProgress(received_, announcedLength_);
  }
}

bool CurlReply::sendAgainOnAFreshConnection(CURLcode result) {
  // curl sends a request again by itself when a kept-alive connection turns out dead on
  // receiving; a send that fails on it (the server closed the idle connection as the request went
  // out, and reset it on the request's first bytes) ends the transfer. Nothing of an answer came
  // and the connection was an old one, so the server cannot have acted on the request. Once only,
  // and only when the body can be read again from its start.
  if (result != CURLE_SEND_ERROR || sentAgain_) return false;
  long newConnections = -1;
  if (curl_easy_getinfo(easy_, CURLINFO_NUM_CONNECTS, &newConnections) != CURLE_OK || newConnections != 0) return false;
  if (head_.status != 0 || headPublished_ || received_ > 0 || unannounced_ > 0) return false;
  if (upload_ && uploaded_ > 0 && (upload_->isSequential() || !upload_->seek(uploadStart_))) return false;
  sentAgain_ = true;
  multi_->remove(easy_);
  uploaded_ = 0;
  uploadWaits_ = false;
  head_ = Head{};
  headFinal_ = false;
  errorText_[0] = '\0';
  curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
  multi_->add(easy_, this);
  return true;
}

void CurlReply::ended(CURLcode result) {
  if (sendAgainOnAFreshConnection(result)) return;
  const QPointer<CurlReply> self(this);
  detach();
  if (!headPublished_ && head_.complete) {
    publishHead();
    if (!self) return;
  }
  if (unannounced_ > 0) {
    progressed();
    if (!self) return;
  }
  if (result != CURLE_OK) {
    QString text = QString::fromUtf8(errorText_);
    if (text.isEmpty()) text = QString::fromUtf8(curl_easy_strerror(result));
    if (uploadFailed_) text = QStringLiteral("The request body could not be read: ") + text;
    finish(errorOfCurlResult(result), text);
    return;
  }
  if (head_.status >= 400) {
    finish(errorOfHttpStatus(head_.status), QStringLiteral("Error transferring %1 - server replied: %2")
                                                .arg(url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                                                     QString::fromLatin1(head_.reason)));
    return;
  }
  finish(QNetworkReply::NoError, {});
}

void CurlReply::finish(QNetworkReply::NetworkError error, const QString& text) {
  if (isFinished()) return;
  transferTimer_.stop();
  setFinished(true);
  const QPointer<CurlReply> self(this);
  if (error != QNetworkReply::NoError) {
    setError(error, text);
    emit errorOccurred(error);
    if (!self) return;
  }
  emit readChannelFinished();
  if (!self) return;
  emit finished();
}

void CurlReply::detach() {
  if (!running_) return;
  running_ = false;
  multi_->remove(easy_);
}

void CurlReply::restartTransferTimer() {
  moved_ = false;
  if (settings_.transferTimeoutMs > 0 && running_) transferTimer_.start(settings_.transferTimeoutMs);
}

void CurlReply::abort() {
  if (isFinished()) return;
  detach();
  QNetworkReply::close();
  body_.clear();
  bodyRead_ = 0;
  finish(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void CurlReply::close() {
  abort();
  QNetworkReply::close();
}

qint64 CurlReply::bytesAvailable() const { return (body_.size() - bodyRead_) + QNetworkReply::bytesAvailable(); }

qint64 CurlReply::readData(char* data, qint64 maxSize) {
  const qint64 left = body_.size() - bodyRead_;
  if (left <= 0) return isFinished() ? -1 : 0;
  const qint64 taken = std::min<qint64>(maxSize, left);
  std::memcpy(data, body_.constData() + bodyRead_, static_cast<size_t>(taken));
  bodyRead_ += taken;
  // What was read is dropped once it is most of the buffer, so reading in pieces stays linear.
  if (bodyRead_ == body_.size() || bodyRead_ > body_.size() / 2) {
    body_.remove(0, static_cast<qsizetype>(bodyRead_));
    bodyRead_ = 0;
  }
  return taken;
}

}  // namespace brenk
