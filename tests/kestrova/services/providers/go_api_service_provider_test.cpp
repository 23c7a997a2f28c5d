/*
 * Checks that the service client exists only for a signed-in session and sends that session's
 * token. The provider is first awaited signed out, where it must fail, and again after sign-in.
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "kestrova/services/providers/go_api_service_provider.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace {

using brenk::Json;
using testsupport::runSync;

class GoApiServiceProviderTest : public testsupport::SessionTest {};

TEST_F(GoApiServiceProviderTest, SearchesThroughTheSignedInSessionAndNotWithout) {
  addPoolUser(kAnn, Json::object());
  brenk::ProviderContainer& holders = container();
  auto sub = holders.subscribe(kestrova::goApiServiceProvider);
  // Any exception will do. If the wait succeeds, ADD_FAILURE records it without relying on a
  // throw, so the catch cannot hide it.
  try {
    runSync(holders.future(kestrova::goApiServiceProvider));
    ADD_FAILURE() << "a client was made with nobody signed in";
  } catch (...) {
  }

  signIn(kAnn);
  standin().overrideRoute("GET", "/go-api/addresses/search",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.set_content(R"({"addresses":[{"id":"a1","formattedAddress":"1 Main St"}]})",
                                            "application/json");
                          });
  const std::shared_ptr<kestrova::GoApiService> service = runSync(holders.future(kestrova::goApiServiceProvider));
  ASSERT_TRUE(service);
  EXPECT_EQ(runSync(service->addressSearch("1 Main")).size(), 1);
  const auto sent = standin().requests("GET", "/go-api/addresses/search");
  ASSERT_EQ(sent.size(), 1u);
  // The header is compared with the token the session itself gives out.
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + runSync(session().getAccessToken()).toStdString());
}

}  // namespace
