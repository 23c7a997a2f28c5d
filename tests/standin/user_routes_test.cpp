#include <gtest/gtest.h>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "tests/support/http_probe.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace {

using standin::Json;
using testsupport::httpProbe;
using testsupport::ProbeReply;

struct NoBrowser final : brenk::BrowserLauncher {
  bool openUrl(const QUrl&) override { return false; }
};

class UserRoutesTest : public testsupport::StandinTest {
 protected:
  // Signs a pool user in with the program's sign-in client and gives the access token.
  QByteArray tokenFor(const std::string& email) {
    standin().identity().addUser(email, "Correct-horse-9");
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
    // Store and browser are declared before auth, which gets pointers to both, so they are
    // destroyed after it. They last for this call only; just the token is kept.
    brenk::InMemorySecureStore store;
    NoBrowser browser;
    brenk::CognitoAuth auth(brenk::CognitoAuth::settingsFromConfig(config), &store, &browser);
    testsupport::runSync(auth.signIn(QString::fromStdString(email), QStringLiteral("Correct-horse-9")));
    return testsupport::runSync(auth.tokens()).accessToken.toUtf8();
  }
  // A null body is sent as no bytes at all, and an empty token leaves out the Authorization
  // header, which is how the requests without a sign-in are made. The headers are a copy, so
  // appending leaves the caller's list alone.
  ProbeReply call(const QByteArray& method, const QString& path, const QByteArray& token, const Json& body = nullptr,
                  QList<QPair<QByteArray, QByteArray>> headers = {}) {
    if (!token.isEmpty()) headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token));
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return httpProbe(method, url(path), body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), headers);
  }
  static Json json(const ProbeReply& reply) { return Json::parse(reply.body.toStdString()); }
};


TEST_F(UserRoutesTest, SharingAFileNotesItOnTheOtherAccountAndChangesNothingElse) {
  const QByteArray token = tokenFor("una@example.test");
  // The shared email is all the test gives to tie this record to the signed-in pool user.
  standin().store().put("users", "una", Json{{"id", "una"}, {"email", "una@example.test"}});
  standin().store().put("users", "sam", Json{{"id", "sam"}, {"email", "sam@example.test"}, {"firstName", "Sam"}});
  const auto file = [&](const std::string& id, const std::string& owner) {
    standin().store().put("assessment-files", id,
                          Json{{"id", id}, {"userRoles", Json::array({Json{{"user", {{"id", owner}}}, {"role", "OWNER"}}})}});
  };
  file("mine", "una");
  file("theirs", "someone-else");
  const QString sam = QStringLiteral("/go-api/users/sam");
  // una may note a file she owns in sam's records; the first name in the same request is passed
  // over, yet the answer is 200.
  EXPECT_EQ(call("PATCH", sam, token, Json::parse(R"({"records":[{"id":"mine"}],"firstName":"Mallory"})")).status, 200);
  Json stored = *standin().store().get("users", "sam");
  EXPECT_EQ(stored["records"], Json::parse(R"([{"id":"mine"}])"));
  EXPECT_EQ(stored["firstName"], "Sam");
  EXPECT_EQ(call("PATCH", sam, token, Json::parse(R"({"records":[{"id":"theirs"}]})")).status, 403);
  EXPECT_EQ(call("PATCH", sam, token, Json::parse(R"({"firstName":"Mallory"})")).status, 403);
  // Removal follows the same split: records goes, firstName stays, and the request succeeds. The
  // copy in stored is from before, so it is read again.
  EXPECT_EQ(call("PATCH", sam, token, Json::parse(R"({"remove":["records","firstName"]})")).status, 200);
  stored = *standin().store().get("users", "sam");
  EXPECT_FALSE(stored.contains("records"));
  EXPECT_EQ(stored["firstName"], "Sam");
}

}  // namespace

TEST_F(UserRoutesTest, TheCallerIsTheTokensUserNeverTheEmailHeader) {
  const QByteArray ann = tokenFor("ann@example.test");
  // Only the registration matters, the token is dropped: with bob in the pool, the refusals below
  // cannot come from his being unknown there.
  tokenFor("bob@example.test");
  const QList<QPair<QByteArray, QByteArray>> claimsBob{{"X-User-Email", "bob@example.test"}};

  // Without a token, or with one that is not the service's, nothing is answered.
  EXPECT_EQ(call("GET", "/go-api/users/by-email?email=ann%40example.test", {}).status, 401);
  EXPECT_EQ(call("GET", "/go-api/users/by-email?email=ann%40example.test", "forged.token.text").status, 401);

  // The header cannot make Ann act as Bob.
  EXPECT_EQ(call("POST", "/go-api/users", ann, Json{{"email", "bob@example.test"}}, claimsBob).status, 403);
  EXPECT_EQ(call("GET", "/go-api/users/by-email?email=bob%40example.test", ann, nullptr, claimsBob).status, 403);

  // Signing in makes no users record, so ann's lookup finds nothing until the POST creates one.
  EXPECT_EQ(call("GET", "/go-api/users/by-email?email=ann%40example.test", ann).status, 404);
  const ProbeReply created = call("POST", "/go-api/users", ann, Json{{"email", "Ann@Example.test"}, {"firstName", "Ann"}});
  ASSERT_EQ(created.status, 201);
  const std::string id = json(created)["id"];
  // The email differs from the stored one only in case and still counts as taken.
  EXPECT_EQ(call("POST", "/go-api/users", ann, Json{{"email", "ann@example.test"}}).status, 409);
  const ProbeReply found = call("GET", "/go-api/users/by-email?email=ann%40example.test", ann);
  ASSERT_EQ(found.status, 200);
  EXPECT_EQ(json(found)["id"], id);

  // Only the own account (or one the caller administers) can be changed; "remove" drops keys.
  const QByteArray bob = tokenFor("carl@example.test");
  // carl gets a record of his own, so the 403 below is about whose account is changed, not about a
  // caller without one.
  call("POST", "/go-api/users", bob, Json{{"email", "carl@example.test"}});
  const QString annPath = QStringLiteral("/go-api/users/") + QString::fromStdString(id);
  EXPECT_EQ(call("PATCH", annPath, bob, Json{{"firstName", "Mallory"}}).status, 403);
  const ProbeReply patched = call("PATCH", annPath, ann, Json{{"telephone", "1"}, {"remove", {"firstName"}}, {"email", "x@y.z"}});
  ASSERT_EQ(patched.status, 200);
  EXPECT_FALSE(json(patched).contains("firstName"));
  EXPECT_EQ(json(patched)["telephone"], "1");
  EXPECT_EQ(json(patched)["email"], "Ann@Example.test");  // identity keys stay

  const ProbeReply activity = call("POST", "/go-api/account/activities", ann, Json{{"action", "USER_LOGGED_IN"}});
  ASSERT_EQ(activity.status, 201);
  EXPECT_EQ(json(activity)["user"], (Json{{"id", id}}));

  EXPECT_EQ(call("GET", "/go-api/default-configs/AU", ann).status, 200);
  EXPECT_EQ(json(call("GET", "/go-api/default-configs/AU", ann))["taxName"], "GST");
  EXPECT_EQ(call("GET", "/go-api/default-configs/ZZ", ann).status, 404);

  EXPECT_EQ(call("DELETE", "/go-api/account", ann).status, 204);
  EXPECT_FALSE(standin().store().get("users", id));
  EXPECT_FALSE(standin().identity().hasUser("ann@example.test"));
  // A missing record alone would give 404, as it did before the POST; 401 shows the token itself
  // is refused.
  EXPECT_EQ(call("GET", "/go-api/users/by-email?email=ann%40example.test", ann).status, 401);  // token revoked
}

TEST_F(UserRoutesTest, InjectedStatusesWithoutBodyAreSentWithoutOne) {
  // HTTP gives 204 and 304 no body, so bytes sent after the head could be taken for the next
  // answer on the connection.
  for (int status : {204, 304}) {
    standin().injectStatus("GET", "/go-api/anything", status);
    const ProbeReply reply = httpProbe("GET", url(QStringLiteral("/go-api/anything")));
    EXPECT_EQ(reply.status, status);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_TRUE(reply.header("Content-Length").isEmpty() || reply.header("Content-Length") == "0");
  }
  standin().injectStatus("GET", "/go-api/anything", 418);
  EXPECT_FALSE(httpProbe("GET", url(QStringLiteral("/go-api/anything"))).body.isEmpty());
}
