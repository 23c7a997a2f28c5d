#include "tests/support/fault_server.h"

#include <QPointer>
#include <QTcpSocket>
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

constexpr char kAnnounced[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\nConnection: keep-alive\r\n\r\n";

constexpr char kChunked[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n";

}  // namespace

FaultServer::FaultServer(Fault fault) : fault_(fault) {
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

FaultServer::~FaultServer() = default;

QString FaultServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void FaultServer::onConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      QByteArray method;
      if (!wholeRequest(*buffer, &method)) return;
      buffer->clear();
      methods_.append(method);
      onRequest(socket);
    });
  }
}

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
    case Fault::Reset: {
      const linger immediate{1, 0};
      ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
      socket->abort();
      break;
    }
    case Fault::HeadThenStall:
      socket->write(kAnnounced);
      announceStall();
      break;
    case Fault::ShortBody:
      socket->write(kAnnounced);
      socket->write("{\"a\":\"123");
      socket->disconnectFromHost();
      break;
    case Fault::CutChunks:
      socket->write(kChunked);
      socket->write("9\r\n{\"a\":\"123\r\n");
      socket->disconnectFromHost();
      break;
    case Fault::SlowDrip: {
      socket->write(kAnnounced);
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
