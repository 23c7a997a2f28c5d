/*
 * A loopback HTTP or HTTPS server that reads a request and then fails in one chosen way.
 * onConnection takes each socket and collects its bytes until wholeRequest finds a full request,
 * then onRequest acts out fault_. Methods are noted before the answer goes out, so the record
 * holds requests that never get a full one. The faults that keep the client waiting on an open
 * connection also go through announceStall. Everything runs from Qt signals, so the thread's event
 * loop must turn.
 */
#include "tests/support/fault_server.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/socket.h>

namespace testsupport {

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::CloseAfterRequest: return "close after the request";
    case Fault::Reset: return "reset";
    case Fault::HeadThenStall: return "head then stall";
    case Fault::ShortBody: return "short body";
    case Fault::CutChunks: return "cut chunks";
    case Fault::SlowDrip: return "slow drip";
    case Fault::ResetKeptAliveOnItsNextRequest: return "reset a kept-alive connection on its next request";
  }
  return "?";
}

namespace {

// Whether `buffer` holds a whole request (head and body); gives the request line's method.
bool wholeRequest(const QByteArray& buffer, QByteArray* method) {
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return false;
  const QByteArray head = buffer.left(headEnd);
  *method = head.left(head.indexOf(' '));
  // Without a length header the body counts as empty, so a GET is whole once its blank line is in.
  qint64 length = 0;
  bool chunked = false;
  for (const QByteArray& line : head.split('\n')) {
    const QByteArray lower = line.trimmed().toLower();
    if (lower.startsWith("content-length:")) length = lower.mid(15).trimmed().toLongLong();
    if (lower.startsWith("transfer-encoding:") && lower.contains("chunked")) chunked = true;
  }
  const QByteArray body = buffer.mid(headEnd + 4);
  if (chunked) return body.endsWith("0\r\n\r\n");
  return body.size() >= length;
}

void resetWithoutReading(QTcpSocket* socket) {
  // Linger switched on with a zero time makes the close send a reset in place of the normal end of
  // the connection.
  const linger immediate{1, 0};
  ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
  socket->abort();
}

// The head of an answer of `contentType` whose body is framed by `framing` (a header line).
QByteArray faultAnswerHead(const QByteArray& contentType, const char* framing) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n" + framing + "\r\nConnection: keep-alive\r\n\r\n";
}

}  // namespace

// Gives nothing when openssl is missing, fails or takes over a minute, so callers must be ready to
// go without a certificate.
std::optional<LoopbackCertificate> makeLoopbackCertificate() {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  QTemporaryDir dir;
  if (tool.isEmpty() || !dir.isValid()) return std::nullopt;
  QProcess openssl;
  // The key is written without a passphrase so it can be loaded below, and the address goes in as
  // subjectAltName, where TLS clients look for it.
  openssl.start(tool, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       dir.filePath(QStringLiteral("cert.pem"))});
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return std::nullopt;
  // Both files are loaded into memory here, as dir deletes them on return.
  QFile certificate(dir.filePath(QStringLiteral("cert.pem")));
  QFile key(dir.filePath(QStringLiteral("key.pem")));
  if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) return std::nullopt;
  LoopbackCertificate made{QSslCertificate(&certificate, QSsl::Pem), QSslKey(&key, QSsl::Rsa, QSsl::Pem)};
  if (made.certificate.isNull() || made.key.isNull()) return std::nullopt;
  return made;
}

FaultServer::FaultServer(Fault fault, QByteArray contentType, const std::optional<LoopbackCertificate>& tls)
    : fault_(fault), contentType_(std::move(contentType)) {
  if (tls) {
    auto secure = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(tls->certificate);
    configuration.setPrivateKey(tls->key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    secure->setSslConfiguration(configuration);
    server_ = std::move(secure);
    // Handed over once the handshake is done.
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { onConnection(); });
  } else {
    server_ = std::make_unique<QTcpServer>();
    QObject::connect(server_.get(), &QTcpServer::newConnection, this, [this] { onConnection(); });
  }
  // No port is given, so the system picks a free one; url() reads it back.
  server_->listen(QHostAddress::LocalHost);
}

FaultServer::~FaultServer() = default;

QString FaultServer::url(const QString& path) const {
  const bool secure = qobject_cast<const QSslServer*>(server_.get()) != nullptr;
  return QStringLiteral("%1://127.0.0.1:%2%3").arg(secure ? "https" : "http").arg(server_->serverPort()).arg(path);
}

void FaultServer::onConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    ++connections_;
    // Kept per connection and shared with the handler: a request may arrive over several readyRead
    // signals, and answered tells the first request from later ones.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
      *buffer += socket->readAll();
      // The first request was answered with {} and the connection kept; the second is reset as
      // soon as its head is in, without waiting for a body.
      if (fault_ == Fault::ResetKeptAliveOnItsNextRequest && *answered) {
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        methods_.append(buffer->left(buffer->indexOf(' ')));
        resetWithoutReading(socket);
        return;
      }
      QByteArray method;
      if (!wholeRequest(*buffer, &method)) return;
      // Emptied before the answer, so the next request on this connection is collected afresh.
      buffer->clear();
      methods_.append(method);
      *answered = true;
      onRequest(socket);
    });
  }
}

// The handler is looked up when the queued call runs, so with none set nothing happens, and the
// call is dropped if this object is gone by then.
void FaultServer::announceStall() {
  // On the next turn, outside the socket's own signal.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (stalled_) stalled_();
      },
      Qt::QueuedConnection);
}

void FaultServer::onRequest(QTcpSocket* socket) {
  switch (fault_) {
    case Fault::CloseAfterRequest:
      socket->disconnectFromHost();
      break;
    case Fault::Reset:
      resetWithoutReading(socket);
      break;
    case Fault::ResetKeptAliveOnItsNextRequest:
      socket->write(faultAnswerHead(contentType_, "Content-Length: 2") + "{}");
      break;
    case Fault::HeadThenStall:
      socket->write(faultAnswerHead(contentType_, "Content-Length: 1000"));
      announceStall();
      break;
    case Fault::ShortBody:
      socket->write(faultAnswerHead(contentType_, "Content-Length: 1000"));
      // Nine of the promised 1000 bytes, then the end. disconnectFromHost sends what is written
      // before it closes.
      socket->write("{\"a\":\"123");
      socket->disconnectFromHost();
      break;
    case Fault::CutChunks:
      socket->write(faultAnswerHead(contentType_, "Transfer-Encoding: chunked"));
      // One complete chunk of nine bytes, but the zero-length chunk that would end the body never
      // comes.
      socket->write("9\r\n{\"a\":\"123\r\n");
      socket->disconnectFromHost();
      break;
    case Fault::SlowDrip: {
      socket->write(faultAnswerHead(contentType_, "Content-Length: 1000"));
      // One byte every 100 ms keeps the answer moving: the 1000 promised would take 100 seconds.
      // The timer is the socket's child and goes with it.
      auto* timer = new QTimer(socket);
      QPointer<QTcpSocket> alive = socket;
      QObject::connect(timer, &QTimer::timeout, socket, [alive] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState) alive->write(" ");
      });
      timer->start(100);
      announceStall();
      break;
    }
  }
}

}  // namespace testsupport
