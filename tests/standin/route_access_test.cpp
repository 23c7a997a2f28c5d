/*
 * Guards who may call the server's routes and who may touch its documents. The first test fixes
 * the exact set of open routes; the second walks the same route table and sends bad tokens to all
 * the others. The last group acts as several users and checks that company membership decides what
 * each can see and change. Refused requests are checked by status and by comparing a dump of the
 * whole store before and after.
 */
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
  // Order matters. The group "([^/]+)" comes before the bare "[^/]+", which would otherwise match
  // inside it and leave "(x1)" in the path. For example, "/s3/([^/]+)/(.+)" becomes
  // "/s3/x1/x1/y2".
  static const std::vector<std::pair<std::string, std::string>> fills = {
      {"([^/]+)", "x1"},         {"([A-Za-z0-9_-]+)", "x1"}, {"([0-9]+)", "7"}, {"([0-9a-fA-F]+)", "ab12"},
      {"([A-Za-z0-9_.:@-]+)", "x1"}, {"(xero|myob|quickbooks)", "xero"},
      {"(.+)", "x1/y2"},         {"(.*)", "x1"},             {"[^/]+", "x1"},   {"\\.", "."},
  };
  for (const auto& [from, to] : fills) {
    // Resumes after the inserted value, so a replacement is not scanned again.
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
  // Compared as a whole set, so the test fails both when a route is opened without being listed
  // here and when a listed one is closed or renamed.
  std::set<std::string> open;
  for (const auto& route : standin().routeTable()) {
    if (route.access == Access::open) open.insert(route.method + " " + route.pathRegex);
  }
  EXPECT_EQ(open, (std::set<std::string>{"GET /health", "GET /go-api/health", "POST /cognito-idp/?",
                                         "POST /cognito-identity/?", "GET /hosted-ui/oauth2/authorize",
                                         "GET /hosted-ui/login", "POST /hosted-ui/oauth2/token",
                                         "PUT /s3/([^/]+)/(.+)", "GET /s3/([^/]+)/(.+)", "HEAD /s3/([^/]+)/(.+)",
                                         "GET /go-api/update-metadata", "POST /v1/chat/completions",
                                         "POST /v1/audio/transcriptions",
                                         // a picture on the open web that demo documents embed
                                         "GET /demo-pictures/chart.png",
                                         // the links contractors and customers answer through
                                         "POST /go-api/contractor-invites/([^/]+)/submit",
                                         "POST /go-api/customer-quote-links/([^/]+)/accept",
                                         "POST /go-api/customer-quote-links/([^/]+)/decline",
                                         "GET /reports/([^/]+)",
                                         // the accounting platforms' consent page and the callback it
                                         // leads the browser to (which checks its one-time state)
                                         "GET /platform-consent/(xero|myob|quickbooks)",
                                         "GET /go-api/integrations/(xero|myob|quickbooks)/oauth/callback"}));
}

TEST_F(RouteAccessTest, EveryServiceRouteRefusesAMissingOrForgedTokenAndChangesNothing) {
  // Fills the store first, so that a change or deletion by a refused caller has something to hit.
  standin::seedDemoData(standin());
  const std::string live = signedToken().toStdString();
  std::string badSignature = live;
  // Picks the fifth character of the signature, the part after the last dot. The final character
  // would be a poor choice, since some of its bits may be unused and a change there could decode
  // to the same bytes.
  char& signatureChar = badSignature[badSignature.rfind('.') + 5];
  // Swapping to B when the character is already A makes sure that it really changes.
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
  // Taken after seeding, so only the requests below can make a difference.
  const standin::Json before = standin().store().dump();
  int swept = 0;
  for (const auto& route : standin().routeTable()) {
    if (route.access == Access::open) continue;
    const std::string path = examplePath(route.pathRegex);
    // Catches a route whose pattern uses a group that examplePath has no value for. Without this,
    // the request could miss the route and the result would say nothing about it.
    ASSERT_TRUE(std::regex_match(path, std::regex(route.pathRegex))) << route.pathRegex << " -> " << path;
    for (const Case& c : cases) {
      QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
      if (!c.authorization.empty()) headers.append({"Authorization", QByteArray::fromStdString(c.authorization)});
      // GET and DELETE go without a body; other methods send an empty JSON object.
      const auto reply = httpProbe(QByteArray::fromStdString(route.method), url(QString::fromStdString(path)),
                                   route.method == "GET" || route.method == "DELETE" ? QByteArray() : QByteArray("{}"),
                                   headers);
      EXPECT_EQ(reply.status, 401) << route.method << " " << path << " with " << c.name << ": "
                                   << reply.body.toStdString();
    }
    ++swept;
  }
  // Fails if the table is empty or every route is open, when the loop would otherwise pass without
  // checking anything.
  EXPECT_GT(swept, 0);
  EXPECT_EQ(standin().store().dump(), before) << "a refused caller changed the store";

  // The same token with its real signature is taken.
  const auto taken = httpProbe("GET", url("/go-api/notifications/active"), {},
                               {{"Authorization", QByteArray::fromStdString("Bearer " + live)}});
  // Shows that the refusals above came from the spoiled tokens and not from a server that turns
  // everyone away.
  EXPECT_EQ(taken.status, 200) << taken.body.toStdString();
}

}  // namespace

namespace {

class DocumentRightsTest : public testsupport::StandinTest {
 protected:
  // Signs a new token for the named user on each call, so one test can switch between people. A
  // null body, the default, is sent as no body.
  testsupport::ProbeReply as(const std::string& who, const QByteArray& method, const std::string& path,
                             const standin::Json& body = nullptr) {
    const QByteArray token = signedToken(3600, who).toUtf8();
    return httpProbe(method, url(QString::fromStdString(path)),
                     body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                     {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
  // function that returns one.
  std::set<std::string> listedIds(const std::string& who, const std::string& path) {
    const auto reply = as(who, "GET", path);
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    std::set<std::string> ids;
    for (const auto& doc : standin::Json::parse(reply.body.toStdString())) ids.insert(doc.value("id", ""));
    return ids;
  }
};

}  // namespace

// Ann and Cara work for one company, Bob for none of theirs.
TEST_F(DocumentRightsTest, APlainDocumentIsSeenAndChangedOnlyWithinItsMakersCompanies) {
  auto& store = standin().store();
  for (const char* who : {"ann", "bob", "cara"}) store.put("users", who, {{"id", who}, {"email", std::string(who) + "@x.test"}});
  // A company is itself a record in "users", which is why "acme" turns up in Cara's user list
  // below.
  store.put("users", "acme", {{"id", "acme"}, {"userType", "COMPANY"}});
  // These two role records are the link between Ann and Cara; Bob has none.
  store.put("entity-user-roles", "r1",
            {{"id", "r1"}, {"user", {{"id", "ann"}}}, {"entity", {{"id", "acme"}}}, {"role", "USER"}});
  store.put("entity-user-roles", "r2",
            {{"id", "r2"}, {"user", {{"id", "cara"}}}, {"entity", {{"id", "acme"}}}, {"role", "USER"}});
  // Put straight into the store with no maker, so it belongs to no company, and Bob can list and
  // change it.
  store.put("checklists", "shared", {{"id", "shared"}, {"name", "held by the service"}});

  // Made through the API, as Ann, so that the server knows its maker.
  const auto made = as("ann", "POST", "/go-api/checklists", {{"name", "roof"}});
  ASSERT_EQ(made.status, 201) << made.body.toStdString();
  const std::string id = standin::Json::parse(made.body.toStdString())["id"];
  const std::string path = "/go-api/checklists/" + id;

  const standin::Json before = store.dump();
  struct Attempt {
    const char* method;
    std::string path;
    standin::Json body;
    int status;
  };
  // Bob gets 404 and not 403, so the answer does not reveal that the record exists. Creating a
  // document under an id already taken gives 409 and must not overwrite Ann's.
  const std::vector<Attempt> refused = {{"GET", path, nullptr, 404},
                                        {"PATCH", path, {{"name", "mine"}}, 404},
                                        {"PUT", path, {{"name", "mine"}}, 404},
                                        {"DELETE", path, nullptr, 404},
                                        {"POST", "/go-api/checklists", {{"id", id}, {"name", "mine"}}, 409},
                                        {"GET", "/go-api/users/ann", nullptr, 404},
                                        {"GET", "/go-api/users/acme", nullptr, 404},
                                        {"DELETE", "/go-api/users/ann", nullptr, 404}};
  for (const auto& a : refused) {
    EXPECT_EQ(as("bob", a.method, a.path, a.body).status, a.status) << a.method << " " << a.path;
  }
  EXPECT_EQ(listedIds("bob", "/go-api/checklists"), (std::set<std::string>{"shared"}));
  EXPECT_EQ(listedIds("bob", "/go-api/users"), (std::set<std::string>{"bob"}));
  // Cara may read her colleague's account but not replace or delete it.
  EXPECT_EQ(as("cara", "PUT", "/go-api/users/ann", {{"email", "x@x.test"}}).status, 403);
  EXPECT_EQ(as("cara", "DELETE", "/go-api/users/ann").status, 403);
  // Checked before the permitted changes below, which do alter the store.
  EXPECT_EQ(store.dump(), before) << "a refused caller changed the store";

  EXPECT_EQ(as("cara", "GET", path).status, 200);
  EXPECT_EQ(listedIds("cara", "/go-api/checklists"), (std::set<std::string>{"shared", id}));
  EXPECT_EQ(listedIds("cara", "/go-api/users"), (std::set<std::string>{"ann", "cara", "acme"}));
  EXPECT_EQ(as("cara", "PATCH", path, {{"name", "roof and gutters"}}).status, 200);
  EXPECT_EQ(as("bob", "PATCH", "/go-api/checklists/shared", {{"name", "seen by all"}}).status, 200);
  // Comes after the other uses of this document. Cara did not make it, but sharing the maker's
  // company is enough to delete it.
  EXPECT_EQ(as("cara", "DELETE", path).status, 204);
  EXPECT_FALSE(store.get("checklists", id).has_value());
}
