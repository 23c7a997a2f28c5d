#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <httplib.h>

#include <thread>

#include "tests/support/http_probe.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using testsupport::httpProbe;

class StandinServerTest : public testsupport::StandinTest {
 protected:
  // The headers of a caller with a live access token.
  QList<QPair<QByteArray, QByteArray>> signedIn() { return {{"Authorization", "Bearer " + signedToken().toUtf8()}}; }
};

TEST_F(StandinServerTest, AnswersHealthAndRecordsTheRequest) {
  auto reply = httpProbe("GET", url("/go-api/health?probe=1"), {}, {{"X-Test", "yes"}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(standin::Json::parse(reply.body.toStdString())["status"], "ok");
  const auto recorded = standin().requests("GET", "/go-api/health");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].header("x-test"), "yes");
  EXPECT_EQ(recorded[0].queryParam("probe"), "1");
}

// A client that takes brotli besides gzip is answered in gzip (the library's brotli runs at its
// slowest); one that takes brotli alone gets the answer as it is.
TEST_F(StandinServerTest, AnswersInGzipRatherThanBrotli) {
  const struct {
    QByteArray accepted;
    QByteArray coding;
  } cases[] = {{"gzip, deflate, br", "gzip"}, {"br;q=1.0, gzip", "gzip"}, {"gzip", "gzip"}, {"br", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accepted.toStdString());
    const auto reply = httpProbe("GET", url("/go-api/health"), {}, {{"Accept-Encoding", c.accepted}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Encoding"), c.coding);
    if (c.coding.isEmpty()) {
      EXPECT_EQ(standin::Json::parse(reply.body.toStdString())["status"], "ok");
    }
  }
}

TEST_F(StandinServerTest, DocumentStoreCreateReadPatchDelete) {
  auto created = httpProbe("POST", url("/go-api/widgets"), R"({"name":"first","size":2})", signedIn());
  ASSERT_EQ(created.status, 201);
  const auto doc = standin::Json::parse(created.body.toStdString());
  const std::string id = doc["id"];
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(standin().requests("POST", "/go-api/widgets")[0].body, R"({"name":"first","size":2})");

  auto patched = httpProbe("PATCH", url(QString::fromStdString("/go-api/widgets/" + id)), R"({"size":3})", signedIn());
  ASSERT_EQ(patched.status, 200);
  auto read = httpProbe("GET", url(QString::fromStdString("/go-api/widgets/" + id)), {}, signedIn());
  const auto readDoc = standin::Json::parse(read.body.toStdString());
  EXPECT_EQ(readDoc["name"], "first");
  EXPECT_EQ(readDoc["size"], 3);

  auto list = httpProbe("GET", url("/go-api/widgets"), {}, signedIn());
  EXPECT_EQ(standin::Json::parse(list.body.toStdString()).size(), 1u);

  EXPECT_EQ(httpProbe("DELETE", url(QString::fromStdString("/go-api/widgets/" + id)), {}, signedIn()).status, 204);
  EXPECT_EQ(httpProbe("GET", url(QString::fromStdString("/go-api/widgets/" + id)), {}, signedIn()).status, 404);
}

TEST_F(StandinServerTest, BadInputGetsAClearJsonError) {
  struct Case {
    QByteArray method;
    QString path;
    QByteArray body;
    int status;
    std::string code;
  } cases[] = {
      {"POST", "/go-api/widgets", "{not json", 400, "INVALID_JSON"},
      // Nested beyond the reader's limit, and a number beyond any double: refused, not a crash.
      {"POST", "/go-api/widgets", QByteArray(100000, '[') + QByteArray(100000, ']'), 400, "INVALID_JSON"},
      {"POST", "/go-api/widgets", R"({"size":1e99999})", 400, "INVALID_JSON"},
      {"POST", "/go-api/widgets", "[1,2]", 400, "INVALID_BODY"},
      {"GET", "/go-api/widgets/unknown-id", {}, 404, "NOT_FOUND"},
      {"PATCH", "/go-api/widgets/unknown-id", "{}", 404, "NOT_FOUND"},
      {"GET", "/nowhere/at/all", {}, 404, "NOT_FOUND"},
  };
  for (const auto& c : cases) {
    auto reply = httpProbe(c.method, url(c.path), c.body, signedIn());
    EXPECT_EQ(reply.status, c.status) << c.method.constData() << " " << c.path.toStdString();
    EXPECT_EQ(standin::Json::parse(reply.body.toStdString())["code"], c.code);
  }
}

TEST_F(StandinServerTest, InjectedStatusOverrideAndDelay) {
  standin().injectStatus("GET", "/go-api/health", 503, "", 2);
  EXPECT_EQ(httpProbe("GET", url("/go-api/health")).status, 503);
  EXPECT_EQ(httpProbe("GET", url("/go-api/health")).status, 503);
  EXPECT_EQ(httpProbe("GET", url("/go-api/health")).status, 200);

  standin().overrideRoute("GET", "/go-api/health", [](const standin::Request&, standin::Response& res,
                                                     const standin::Params&) {
    standin::StandinServer::sendJson(res, 418, {{"teapot", true}});
  });
  EXPECT_EQ(httpProbe("GET", url("/go-api/health")).status, 418);
  standin().clearOverrides();

  standin().injectFault(standin::FaultKind::Delay, "GET", "/go-api/health", 1, std::chrono::milliseconds(300));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(httpProbe("GET", url("/go-api/health")).status, 200);
  EXPECT_GE(t.elapsed(), 280);

  standin().injectFault(standin::FaultKind::Stall, "GET", "/go-api/health", 1);
  EXPECT_EQ(httpProbe("GET", url("/go-api/health"), {}, {}, 300).errorText, QStringLiteral("timed out"));

  standin().injectFault(standin::FaultKind::Drop, "GET", "/go-api/health", 1);
  EXPECT_FALSE(httpProbe("GET", url("/go-api/health")).errorText.isEmpty());
}

// A held request is answered once let go: Hold from the data as it is then, HoldAnswer from the
// data as it was when the request came.
TEST_F(StandinServerTest, HeldRequestsAnswerFromTheDataOfTheirKind) {
  struct Case {
    standin::FaultKind kind;
    int size;
  };
  for (const Case c : {Case{standin::FaultKind::Hold, 3}, Case{standin::FaultKind::HoldAnswer, 2}}) {
    SCOPED_TRACE(c.size);
    auto created = httpProbe("POST", url("/go-api/widgets"), R"({"name":"held","size":2})", signedIn());
    ASSERT_EQ(created.status, 201);
    const QString path = QStringLiteral("/go-api/widgets/") +
                         QString::fromStdString(standin::Json::parse(created.body.toStdString())["id"].get<std::string>());
    standin().injectFault(c.kind, "GET", path.toStdString(), 1);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url(path))};
    request.setRawHeader("Authorization", signedIn().front().second);
    QNetworkReply* reply = manager.get(request);
    ASSERT_TRUE(testsupport::waitUntil([&] { return standin().heldCount() == 1; }));
    EXPECT_EQ(httpProbe("PATCH", url(path), R"({"size":3})", signedIn()).status, 200);
    standin().releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(standin::Json::parse(reply->readAll().toStdString())["size"], c.size);
  }
}

TEST_F(StandinServerTest, PushesServerSentEventsAsTheyHappen) {
  standin().addRoute("GET", "/test/stream", [this](const standin::Request&, standin::Response& res,
                                                   const standin::Params&) {
    standin().serveEventStream(res, "test");
  }, standin::StandinServer::Access::open);
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url("/test/stream"))));
  QByteArray received;
  QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().openStreamCount("test") == 1; }));
  standin().pushEvent("test", "message", "{\"n\":1}");
  ASSERT_TRUE(testsupport::waitUntil([&] { return received.contains("data: {\"n\":1}\n\n"); }));
  EXPECT_TRUE(received.startsWith("event: message\n"));
  EXPECT_FALSE(reply->isFinished());
  standin().closeStreams("test");
  ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  reply->deleteLater();
}

TEST_F(StandinServerTest, AnIdleStreamSendsHeartbeatsAndEndsOnceItsClientHasGone) {
  standin().addRoute("GET", "/test/beating", [this](const standin::Request&, standin::Response& res,
                                                    const standin::Params&) {
    standin().serveEventStream(res, "beating", "event: connected\ndata: {}\n\n", std::chrono::milliseconds(150));
  }, standin::StandinServer::Access::open);
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url("/test/beating"))));
  QByteArray received;
  QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
  ASSERT_TRUE(testsupport::waitUntil([&] { return received.count("event: heartbeat\ndata: {}\n\n") >= 2; }));
  EXPECT_TRUE(received.startsWith("event: connected\n"));
  // A client that hung up without a word is noticed at the next heartbeat.
  reply->abort();
  reply->deleteLater();
  EXPECT_TRUE(testsupport::waitUntil([&] { return standin().openStreamCount("beating") == 0; }));
}

// A stop ends a kept-alive connection waiting idle for its client's next request at once, rather
// than after the connection's keep-alive time (an hour here: the stop would not return), and an
// answer being given when the stop comes is still sent whole.
TEST(StandinServerStop, EndsAnIdleKeptAliveConnectionAndSendsAnAnswerInFlightWhole) {
  standin::StandinServer::Options options;
  options.keepAliveTimeout = std::chrono::hours(1);
  standin::StandinServer server(options);
  server.start(0);
  httplib::Client idle(server.baseUrl());
  idle.set_keep_alive(true);
  const auto first = idle.Get("/go-api/health");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);

  server.injectFault(standin::FaultKind::Hold, "GET", "/go-api/health", 1);
  httplib::Result inFlight{nullptr, httplib::Error::Unknown};
  std::thread asking([&] {
    httplib::Client client(server.baseUrl());
    inFlight = client.Get("/go-api/health");
  });
  ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
  server.stop();
  asking.join();
  ASSERT_TRUE(inFlight) << httplib::to_string(inFlight.error());
  EXPECT_EQ(inFlight->status, 200);
  EXPECT_EQ(standin::Json::parse(inFlight->body)["status"], "ok");
  // The idle connection has ended with the server.
  EXPECT_FALSE(idle.Get("/go-api/health"));
}

TEST(StandinServerBinding, ListensOnLoopbackOnly) {
  standin::StandinServer server;
  const int port = server.start(0);
  QTcpSocket socket;
  // Any non-loopback address of this host must be refused.
  bool triedExternal = false;
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) continue;
    triedExternal = true;
    socket.connectToHost(address, static_cast<quint16>(port));
    EXPECT_FALSE(socket.waitForConnected(1000)) << address.toString().toStdString();
    socket.abort();
  }
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  EXPECT_TRUE(socket.waitForConnected(1000));
  if (!triedExternal) GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
}
