// A kept-alive connection the server closes just as the next request goes out on it: the request
// cannot have been acted on (the server never answered, the connection was an old one), so it is
// sent once more on a fresh connection instead of failing, unless its body cannot be read again.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QNetworkReply>
#include <memory>

#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/api/one_shot_body.h"
#include "tests/support/fault_server.h"
#include "tests/support/run_sync.h"

namespace {

using testsupport::Fault;
using testsupport::FaultServer;

struct NextRequest {
  const char* name;
  QByteArray verb;
  qsizetype bodySize;  // 0: none
  bool oneShot;        // a body that cannot be read a second time
};

// Large enough that the body is still being sent when the reset comes.
constexpr qsizetype kLargeBody = 32 * 1024 * 1024;

class CurlReusedConnectionTest : public ::testing::TestWithParam<NextRequest> {};

std::unique_ptr<QNetworkReply> send(brenk::NetworkAccessManager& network, const QString& url, const NextRequest& next,
                                    QIODevice* body) {
  QNetworkRequest request{QUrl(url)};
  if (next.bodySize == 0) return std::unique_ptr<QNetworkReply>(network.sendCustomRequest(request, next.verb));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  return std::unique_ptr<QNetworkReply>(network.sendCustomRequest(request, next.verb, body));
}

}  // namespace

TEST_P(CurlReusedConnectionTest, ARequestTheServerDroppedOnAKeptAliveConnectionGoesOnceMoreOnAFreshOne) {
  const NextRequest next = GetParam();
  FaultServer server(Fault::ResetKeptAliveOnItsNextRequest);
  brenk::NetworkAccessManager network;
  std::unique_ptr<QNetworkReply> first(network.get(QNetworkRequest(QUrl(server.url()))));
  ASSERT_TRUE(testsupport::waitUntil([&] { return first->isFinished(); }));
  ASSERT_EQ(first->error(), QNetworkReply::NoError) << first->errorString().toStdString();
  first->readAll();

  QBuffer buffered;
  buffered.setData(QByteArray(next.bodySize, 'b'));
  brenk::OneShotBody oneShot(QByteArray(next.bodySize, 'b'));
  std::unique_ptr<QNetworkReply> reply =
      send(network, server.url(), next, next.oneShot ? static_cast<QIODevice*>(&oneShot) : &buffered);
  ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(60)));
  if (next.oneShot) {
    EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError) << reply->errorString().toStdString();
    // The first request and the dropped one, on the first connection only.
    EXPECT_EQ(server.arrivals(), 2);
    EXPECT_EQ(server.connections(), 1);
    return;
  }
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
  EXPECT_EQ(reply->readAll(), QByteArray("{}"));
  // The first request, the dropped one and the one sent again; two connections.
  EXPECT_EQ(server.arrivals(), 3);
  EXPECT_EQ(server.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Requests, CurlReusedConnectionTest,
                         ::testing::Values(NextRequest{"Get", "GET", 0, false}, NextRequest{"SmallPost", "POST", 64, false},
                                           NextRequest{"LargePost", "POST", kLargeBody, false},
                                           NextRequest{"LargePut", "PUT", kLargeBody, false},
                                           NextRequest{"LargeOneShotPost", "POST", kLargeBody, true}),
                         [](const auto& info) { return std::string(info.param.name); });
