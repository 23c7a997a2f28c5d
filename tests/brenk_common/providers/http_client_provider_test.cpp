/*
 * Checks that a client built by the provider retries failed requests and takes its waits from a
 * sleeper the container supplies. The sleeper here only records each wait, so the test runs
 * through the back-off without delay.
 */
#include "brenk_common/providers/http_client_provider.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/brenk_common/providers/session_test_support.h"

using testsupport::runSync;

namespace {

class SessionClientRetryTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    addPoolUser(kAnn, {{"given_name", "Ann"}});
    addServiceUser("u-ann", kAnn);
  }
};

}  // namespace

TEST_F(SessionClientRetryTest, RetriedFailuresWaitThroughTheInjectedSleeper) {
  auto waits = std::make_shared<std::vector<std::chrono::milliseconds>>();
  // The recording sleeper is set before the client is first asked for, so the client is built with
  // it.
  container().set(brenk::retrySleeperProvider, [waits](std::chrono::milliseconds wait) -> QCoro::Task<> {
    waits->push_back(wait);
    co_return;
  });
  signIn(kAnn);
  const auto client = runSync(container().future(brenk::httpClientProvider));
  standin().injectStatus("GET", "/go-api/default-configs/AU", 503, "busy", 2);

  const auto answer = runSync(client->get(url(QStringLiteral("/go-api/default-configs/AU"))));
  EXPECT_EQ(answer.statusCode, 200);
  // Two failures, two waits of the back-off (1 s, then 2 s), none of them slept for real.
  EXPECT_EQ(*waits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(2)}));
  // Two requests get the injected 503 and the third gets the 200.
  EXPECT_EQ(requests("GET", "/go-api/default-configs/AU").size(), 3u);
}
