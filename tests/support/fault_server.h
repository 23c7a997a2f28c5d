#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

// How the fault server treats each request once it has arrived whole.
enum class Fault {
  CloseAfterRequest,  // closes the connection without answering
  Reset,              // resets the connection without answering
  HeadThenStall,      // sends the answer's head, then nothing more
  ShortBody,          // announces 1000 bytes, sends 10 and closes
  CutChunks,          // sends a chunked body's first chunk and closes without the last one
  SlowDrip,           // announces 1000 bytes and sends one every 100 ms
  // Answers a connection's first request ({} and keep-alive) and resets the connection as soon as
  // the head of a next request arrives on it, unanswered and its body unread: a server closing an
  // idle connection just as a request comes. A new connection is answered again.
  ResetKeptAliveOnItsNextRequest,
};

const char* faultName(Fault fault);

// A certificate for 127.0.0.1 and its key, made for the test by the openssl tool; none when the
// tool is missing.
struct LoopbackCertificate {
  QSslCertificate certificate;
  QSslKey key;
};
std::optional<LoopbackCertificate> makeLoopbackCertificate();

// A local HTTP server that misbehaves in one chosen way, on the test's own event loop. It counts
// the requests that arrived so tests can tell whether a client sent one twice. Its answers are of
// `contentType`; given a certificate it speaks HTTPS.
class FaultServer : public QObject {
 public:
  explicit FaultServer(Fault fault, QByteArray contentType = "application/json",
                       const std::optional<LoopbackCertificate>& tls = std::nullopt);
  ~FaultServer() override;

  QString url(const QString& path = QStringLiteral("/fault")) const;
  int arrivals() const { return methods_.size(); }
  // Connections accepted so far.
  int connections() const { return connections_; }
  // The method of each request in order of arrival.
  const QList<QByteArray>& methods() const { return methods_; }
  // Called each time the server has begun to hold an answer back (head then stall, slow drip):
  // from then on the client waits for nothing but its own time-out.
  void onStall(std::function<void()> stalled) { stalled_ = std::move(stalled); }

 private:
  void onConnection();
  void onRequest(QTcpSocket* socket);
  void announceStall();

  Fault fault_;
  QByteArray contentType_;
  std::unique_ptr<QTcpServer> server_;
  QList<QByteArray> methods_;
  int connections_ = 0;
  std::function<void()> stalled_;
};

}  // namespace testsupport
