#include <gtest/gtest.h>

#include <QDateTime>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

using testsupport::httpProbe;
using Access = standin::StandinServer::Access;

namespace {

// A path the route's pattern matches: each capture group and character class filled with a
// plausible value.
std::string examplePath(std::string pattern) {
  static const std::vector<std::pair<std::string, std::string>> fills = {
      {"([^/]+)", "x1"},         {"([A-Za-z0-9_-]+)", "x1"}, {"([0-9]+)", "7"}, {"([0-9a-fA-F]+)", "ab12"},
      {"([A-Za-z0-9_.:@-]+)", "x1"},
      {"(.+)", "x1/y2"},         {"(.*)", "x1"},             {"[^/]+", "x1"},   {"\\.", "."},
  };
  for (const auto& [from, to] : fills) {
    for (size_t at = pattern.find(from); at != std::string::npos; at = pattern.find(from, at + to.size())) {
      pattern.replace(at, from.size(), to);
    }
  }
  return pattern;
}

class RouteAccessTest : public testsupport::StandinTest {};

// The routes that check their callers themselves (or need no caller, like the demo documents'
// web picture; a quote's link carries its own reference; the report page reads its token from the
// query); everything else takes only the identity side's live access tokens.
TEST_F(RouteAccessTest, OnlyTheSignInStorageHealthUpdateGatewayAndReportPageRoutesAreOpen) {
  std::set<std::string> open;
  for (const auto& route : standin().routeTable()) {
    if (route.access == Access::open) open.insert(route.method + " " + route.pathRegex);
  }
  EXPECT_EQ(open, (std::set<std::string>{"GET /health", "GET /go-api/health", "POST /cognito-idp/?",
                                         "POST /cognito-identity/?", "GET /hosted-ui/oauth2/authorize",
                                         "GET /hosted-ui/login", "POST /hosted-ui/oauth2/token",
                                         "PUT /s3/([^/]+)/(.+)", "GET /s3/([^/]+)/(.+)", "HEAD /s3/([^/]+)/(.+)",
                                         "GET /go-api/update-metadata", "POST /v1/chat/completions",
                                         // a picture on the open web that demo documents embed
                                         "GET /demo-pictures/chart.png",
                                         // the links contractors and customers answer through
                                         "POST /go-api/contractor-invites/([^/]+)/submit",
                                         "POST /go-api/customer-quote-links/([^/]+)/accept",
                                         "POST /go-api/customer-quote-links/([^/]+)/decline",
                                         "GET /reports/([^/]+)"}));
}

TEST_F(RouteAccessTest, EveryServiceRouteRefusesAMissingOrForgedTokenAndChangesNothing) {
  standin::seedDemoData(standin());
  const std::string live = signedToken().toStdString();
  std::string badSignature = live;
  char& signatureChar = badSignature[badSignature.rfind('.') + 5];
  signatureChar = signatureChar == 'A' ? 'B' : 'A';
  const std::string expired = signedToken(-60).toStdString();
  const std::string idToken = standin().identity().signAccessToken(
      {{"sub", "user-1"}, {"token_use", "id"}, {"exp", QDateTime::currentSecsSinceEpoch() + 3600}});
  const std::string unsigned_ = testsupport::tokenExpiringIn(3600).toStdString();
  struct Case {
    const char* name;
    std::string authorization;  // "" sends no header
  };
  const std::vector<Case> cases = {{"no token", ""},
                                   {"no token after Bearer", "Bearer "},
                                   {"unsigned token", "Bearer " + unsigned_},
                                   {"another signature", "Bearer " + badSignature},
                                   {"expired token", "Bearer " + expired},
                                   {"identity token", "Bearer " + idToken}};
  const standin::Json before = standin().store().dump();
  int swept = 0;
  for (const auto& route : standin().routeTable()) {
    if (route.access == Access::open) continue;
    const std::string path = examplePath(route.pathRegex);
    ASSERT_TRUE(std::regex_match(path, std::regex(route.pathRegex))) << route.pathRegex << " -> " << path;
    for (const Case& c : cases) {
      QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
      if (!c.authorization.empty()) headers.append({"Authorization", QByteArray::fromStdString(c.authorization)});
      const auto reply = httpProbe(QByteArray::fromStdString(route.method), url(QString::fromStdString(path)),
                                   route.method == "GET" || route.method == "DELETE" ? QByteArray() : QByteArray("{}"),
                                   headers);
      EXPECT_EQ(reply.status, 401) << route.method << " " << path << " with " << c.name << ": "
                                   << reply.body.toStdString();
    }
    ++swept;
  }
  EXPECT_GT(swept, 0);
  EXPECT_EQ(standin().store().dump(), before) << "a refused caller changed the store";

  // The same token with its real signature is taken.
  const auto taken = httpProbe("GET", url("/go-api/notifications/active"), {},
                               {{"Authorization", QByteArray::fromStdString("Bearer " + live)}});
  EXPECT_EQ(taken.status, 200) << taken.body.toStdString();
}

}  // namespace
