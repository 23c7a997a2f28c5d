#include <gtest/gtest.h>

#include "kestrova/services/api/api_keys_api.h"
#include "tests/kestrova/services/api/logged_api_test_fixture.h"

using namespace kestrova;
using brenk::DateTime;
using brenk::Json;
using testsupport::runSync;

namespace {

class ApiKeysApiTest : public testsupport::LoggedApiClientTest {
 protected:
  // Gives a new client for each call, so nothing held in a client carries over from one step to
  // the next.
  ApiKeysApi client() { return api<ApiKeysApi>(); }
};

// The closing brace is left off so that keyWith() can add fields. The scope 42 is no text and is
// dropped on reading, which leaves api:full.
const char* kKey = R"({"keyId":"k1","prefix":"kst_ab","name":"CI","scopes":[42,"api:full"],)"
                   R"("createdAt":"2026-01-02T03:04:05Z","expiresAt":"2027-01-02T00:00:00Z")";

// The extra text must be empty or begin with a comma, as in ,"status":5.
std::string keyWith(const std::string& extra) { return std::string(kKey) + extra + "}"; }

}  // namespace

TEST_F(ApiKeysApiTest, KeysAreCreatedListedAndRevoked) {
  // Must be sent as a moment in UTC: where local time is ten hours ahead, midnight on 1 March goes
  // out as 14:00 on 28 February.
  const DateTime localMidnight = DateTime::fromParts(2027, 3, 1);  // local time
  const ApiKeyCreateResponse created = runSync(
      client().createApiKey(QStringLiteral("Build server"), {QStringLiteral("worker:enroll")}, localMidnight));
  EXPECT_TRUE(created.key.startsWith("kst_"));
  EXPECT_TRUE(created.key.startsWith(created.apiKey.prefix));
  EXPECT_EQ(created.apiKey.status, ApiKeyStatus::active);
  const auto sent = standin().requests("POST", "/go-api/api-keys");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"name":"Build server","scopes":["worker:enroll"],"expiresAt":")" +
                              localMidnight.toUtc().toIso8601().toStdString() + R"("})");
  EXPECT_EQ(sent[0].jsonBody()["expiresAt"].get<std::string>().back(), 'Z');

  auto listed = runSync(client().listApiKeys());
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].keyId, created.apiKey.keyId);
  runSync(client().revokeApiKey(created.apiKey.keyId));
  listed = runSync(client().listApiKeys());
  // A revoked key stays in the list with its new status, so index 0 is still there.
  EXPECT_EQ(listed[0].status, ApiKeyStatus::revoked);
  EXPECT_TRUE(listed[0].revokedAt);
  EXPECT_EQ(logRecordsContaining(created.key.toStdString()), 0);

  EXPECT_NE(failureText(client().revokeApiKey(QStringLiteral("nope"))).find("HTTP_404"), std::string::npos);
}

TEST_F(ApiKeysApiTest, ListRepliesAreReadStrictlyWhereTheyMustBe) {
  struct Case {
    std::string body;
    int count;  // -1: the list fails
  };
  // Entries that are no objects are skipped, but a flawed object fails the whole list: one without
  // scopes and expiresAt, one with an unreadable lastUsedAt, or one whose status is a number.
  const Case cases[] = {
      {R"({"apiKeys":null})", 0},
      {"{}", 0},
      {R"({"apiKeys":[1,"x",)" + keyWith("") + "]}", 1},
      {R"({"apiKeys":[)" + std::string(R"({"keyId":"k1","prefix":"p","name":"n","createdAt":"2026-01-02T03:04:05Z"})") +
           "]}",
       -1},
      {R"({"apiKeys":[)" + keyWith(R"(,"lastUsedAt":"yesterday")") + "]}", -1},
      {R"({"apiKeys":[)" + keyWith(R"(,"status":5)") + "]}", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    answer("GET", "/go-api/api-keys", 200, c.body);
    if (c.count < 0) {
      EXPECT_NE(failureText(client().listApiKeys()), "no failure") << c.body;
    } else {
      EXPECT_EQ(runSync(client().listApiKeys()).size(), c.count) << c.body;
    }
  }
  // A status the client does not know and a missing status both read as unknown, and neither fails
  // the list.
  answer("GET", "/go-api/api-keys", 200, R"({"apiKeys":[)" + keyWith(R"(,"status":"disabled")") + "," + keyWith("") + "]}");
  const auto keys = runSync(client().listApiKeys());
  EXPECT_EQ(keys[0].status, ApiKeyStatus::unknown);
  EXPECT_EQ(toString(keys[1].status), "ApiKeyStatus.unknown");
  EXPECT_EQ(keys[0].scopes, QStringList{"api:full"});
  EXPECT_EQ(toString(ApiKeyStatus::active), "ApiKeyStatus.active");

  // The key text alone is not enough: without the apiKey record the reply is a type error.
  answer("POST", "/go-api/api-keys", 201, R"({"key":"kst_x"})");
  EXPECT_NE(failureText(client().createApiKey(QStringLiteral("a"), {}, DateTime::now())).find("TypeError"),
            std::string::npos);
}
