/*
 * Compares whole addresses that serviceUrl builds from a base, path parts and an optional query,
 * and checks that an empty or dot id throws ArgumentError.
 */
#include "brenk_common/api/service_url.h"

#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"

namespace {

using brenk::ApiQuery;
using brenk::PathId;
using brenk::serviceUrl;

TEST(ServiceUrl, PartsAndQueryMakeOneAddress) {
  struct Case {
    QString built;
    QString expected;
  };
  // The base ends in a slash, yet the expected addresses have a single slash before go-api.
  const QString base = QStringLiteral("http://127.0.0.1:9/");
  const std::vector<Case> cases = {
      {serviceUrl(base, {"agent"}), "http://127.0.0.1:9/go-api/agent"},
      {serviceUrl(base, {"users", PathId("a/b?c", "The user id"), "prompt-history"},
                  ApiQuery().add("limit", "20")),
       "http://127.0.0.1:9/go-api/users/a%2Fb%3Fc/prompt-history?limit=20"},
      {serviceUrl(base, {"users", "by-email"}, ApiQuery().add("email", "a+b@x.io&admin=1")),
       "http://127.0.0.1:9/go-api/users/by-email?email=a%2Bb%40x.io%26admin%3D1"},
      {serviceUrl(base, {"items"}, ApiQuery().addIfNotEmpty("q", QString())), "http://127.0.0.1:9/go-api/items"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(ServiceUrl, AnEmptyOrDotIdIsRefusedBeforeAnythingIsBuilt) {
  // PathId is built inside the checked expression, so the test passes whether its constructor or
  // serviceUrl throws.
  EXPECT_THROW(serviceUrl("http://h", {"users", PathId(QString(), "The user id")}), brenk::ArgumentError);
  EXPECT_THROW(serviceUrl("http://h", {"users", PathId("..", "The user id")}), brenk::ArgumentError);
}

}  // namespace
