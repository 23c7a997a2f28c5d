#include <gtest/gtest.h>

#include <QNetworkReply>
#include <QTcpServer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "brenk_common/api/curl_multi.h"

#include "brenk_common/api/network_access_manager.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace {

class CurlTransferStartTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin().overrideRoute("GET", "/go-api/echo",
                            [](const standin::Request&, standin::Response& res, const standin::Params&) {
                              standin::StandinServer::sendJson(res, 200, standin::Json{{"echo", true}});
                            });
  }

  // Takes in arrived answers, without a turn of this thread's event loop, until `done` holds;
  // `ended` adds up what the calls gave.
  static bool takenInWithoutAnEventLoopTurn(const std::function<bool()>& done, int& ended) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      ended += brenk::CurlMulti::takeInArrivedAnswers();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  // Whether the stand-in has the request, waited for without a turn of this thread's event loop.
  bool arrivesWithoutAnEventLoopTurn(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!standin().requests("GET", path).empty()) return true;
      std::this_thread::yield();
    }
    return false;
  }
};

// What a caller that connects right after the call hears of the reply.
struct Heard {
  int heads = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  bool finished = false;
};

void listenTo(QNetworkReply* reply, Heard& heard) {
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&heard] { ++heard.heads; });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &heard] { heard.body += reply->readAll(); });
  QObject::connect(reply, &QNetworkReply::errorOccurred, reply,
                   [&heard](QNetworkReply::NetworkError error) { heard.error = error; });
  QObject::connect(reply, &QNetworkReply::finished, reply, [&heard] { heard.finished = true; });
}


// A port that was just free: nothing listens on it (0 when none could be had).
quint16 portNothingListensOn() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost)) return 0;
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace

TEST_F(CurlTransferStartTest, TheRequestLeavesWithinTheCallAndItsSignalsReachACallerThatConnectsAfterIt) {
  brenk::NetworkAccessManager network;
  // Once on a new connection, once on the kept-alive one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    standin().clearRequests();
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url(QStringLiteral("/go-api/echo"))))));
    ASSERT_TRUE(arrivesWithoutAnEventLoopTurn("/go-api/echo"));
    Heard heard;
    listenTo(reply.get(), heard);
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.finished; }));
    EXPECT_EQ(heard.heads, 1);
    EXPECT_EQ(heard.body, QByteArray(R"({"echo":true})"));
    EXPECT_EQ(heard.error, QNetworkReply::NoError);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  }
}

TEST_F(CurlTransferStartTest, ARefusedConnectionIsHeardByACallerThatConnectsAfterTheCall) {
  const quint16 port = portNothingListensOn();
  ASSERT_NE(port, 0);
  brenk::NetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(
      network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/nothing").arg(port)))));
  Heard heard;
  listenTo(reply.get(), heard);
  ASSERT_TRUE(testsupport::waitUntil([&] { return heard.finished; }));
  EXPECT_EQ(heard.error, QNetworkReply::ConnectionRefusedError);
  EXPECT_EQ(heard.heads, 0);
}

// A caller may wait for its reply in a nested event loop run from a queued call that was posted
// before the request was made (a dialog's answer waiting for the data the dialog needs). An end
// curl met within the call must reach the reply inside that nested loop, not only once the queued
// call returns.
TEST_F(CurlTransferStartTest, AnEndMetWithinTheCallReachesAWaitNestedInAQueuedCallPostedBeforeIt) {
  const quint16 port = portNothingListensOn();
  ASSERT_NE(port, 0);
  brenk::NetworkAccessManager network;
  Heard heard;
  bool nestedWaitRan = false;
  bool heardInsideTheNestedWait = false;
  QMetaObject::invokeMethod(
      &network,
      [&] {
        heardInsideTheNestedWait = testsupport::waitUntil([&] { return heard.finished; });
        nestedWaitRan = true;
      },
      Qt::QueuedConnection);
  std::unique_ptr<QNetworkReply> reply(
      network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/nothing").arg(port)))));
  listenTo(reply.get(), heard);
  ASSERT_TRUE(testsupport::waitUntil([&] { return nestedWaitRan; }, std::chrono::seconds(30)));
  EXPECT_TRUE(heardInsideTheNestedWait);
  EXPECT_EQ(heard.error, QNetworkReply::ConnectionRefusedError);
}

// An answer that has arrived is taken in within the call, whichever manager's connection it came
// on, with no turn of the event loop; an answer still on its way is left to come, and is taken in
// the same way once it is there. Both answers are held until both requests are there: on a busy
// machine a connection may not be made within the call that starts it, and its request leaves on
// a later turn, which the test lets run while no answer can come.
TEST_F(CurlTransferStartTest, AnAnswerThatHasArrivedIsTakenInWithinTheCallAndOneOnItsWayIsLeft) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
  };
  auto gate = std::make_shared<Gate>();
  auto echoGate = std::make_shared<Gate>();
  struct ReleaseAtEnd {
    std::shared_ptr<Gate> gate;
    ~ReleaseAtEnd() { gate->release(); }
  } releaseAtEnd{gate}, releaseEchoAtEnd{echoGate};
  const auto heldUntilOpen = [](std::shared_ptr<Gate> g, standin::Json answer) {
    return [g, answer](const standin::Request&, standin::Response& res, const standin::Params&) {
      std::unique_lock<std::mutex> lock(g->mutex);
      g->opened.wait(lock, [&] { return g->open; });
      standin::StandinServer::sendJson(res, 200, answer);
    };
  };
  standin().overrideRoute("GET", "/go-api/held", heldUntilOpen(gate, standin::Json{{"held", true}}));
  standin().overrideRoute("GET", "/go-api/echo", heldUntilOpen(echoGate, standin::Json{{"echo", true}}));
  brenk::NetworkAccessManager slow;
  brenk::NetworkAccessManager quick;
  std::unique_ptr<QNetworkReply> held(slow.get(QNetworkRequest(QUrl(url(QStringLiteral("/go-api/held"))))));
  std::unique_ptr<QNetworkReply> echo(quick.get(QNetworkRequest(QUrl(url(QStringLiteral("/go-api/echo"))))));
  Heard heardHeld;
  Heard heardEcho;
  listenTo(held.get(), heardHeld);
  listenTo(echo.get(), heardEcho);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return !standin().requests("GET", "/go-api/held").empty() && !standin().requests("GET", "/go-api/echo").empty();
  }));
  ASSERT_FALSE(heardEcho.finished);
  echoGate->release();

  int ended = 0;
  ASSERT_TRUE(takenInWithoutAnEventLoopTurn([&] { return heardEcho.finished; }, ended));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(heardEcho.heads, 1);
  EXPECT_EQ(heardEcho.body, QByteArray(R"({"echo":true})"));
  EXPECT_EQ(echo->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_EQ(brenk::CurlMulti::takeInArrivedAnswers(), 0);
  EXPECT_FALSE(heardHeld.finished);
  EXPECT_EQ(heardHeld.heads, 0);

  gate->release();
  ended = 0;
  ASSERT_TRUE(takenInWithoutAnEventLoopTurn([&] { return heardHeld.finished; }, ended));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(heardHeld.body, QByteArray(R"({"held":true})"));
  EXPECT_EQ(heardHeld.error, QNetworkReply::NoError);
}
