#include <gtest/gtest.h>

#include <QObject>
#include <string>

#include "holder_test_support.h"
#include "kestrova/services/providers/api_keys_provider.h"
#include "tests/brenk_common/logging/log_test_support.h"

namespace {

using brenk::Json;
using kestrova::ApiKeyStatus;
using kestrova::apiKeysProvider;
using kestrova::ApiKeysState;

class ApiKeysProviderTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
  }
  // A listed key of the stand-in's account, in the order they are added.
  void addKey(const std::string& id) {
    // The owner is the id that SetUp gives to the signed-in account. The shown prefix is derived
    // from the id, so k1 gets kst_k1.
    standin().store().put("api-keys", id,
                          Json{{"keyId", id}, {"prefix", "kst_" + id}, {"name", "Key " + id},
                               {"scopes", {"api:full"}}, {"createdAt", "2026-01-02T03:04:05Z"},
                               {"expiresAt", "2027-01-02T00:00:00Z"}, {"status", "active"}, {"owner", "u-ann"}});
  }
  QStringList ids(const ApiKeysState& state) {
    QStringList out;
    for (const auto& key : state.keys) out << key.keyId;
    return out;
  }
  kestrova::ApiKeysNotifier& notifier() { return container().notifier(apiKeysProvider); }
  static bool loggedError(const testsupport::ScopedLogBuffer& logs, const QString& message) {
    for (const Json& record : logs->bufferedRecords()) {
      // Message and level must both match in the same record. A missing field reads as an empty
      // string, so such a record does not match.
      if (record.value("message", std::string()) == message.toStdString() && record.value("level", std::string()) == "error") {
        return true;
      }
    }
    return false;
  }
  static int reportsWithContext(const testsupport::ScopedLogBuffer& logs, const std::string& context) {
    int n = 0;
    // The comparison yields 0 or 1, so n ends as the number of records whose context is exactly
    // the given one.
    for (const Json& record : logs->bufferedRecords()) n += record.value("context", std::string()) == context;
    return n;
  }
};

TEST_F(ApiKeysProviderTest, CreatedKeyGoesFirstAndOnlyItsViewIsKept) {
  addKey("k1");
  addKey("k2");
  signIn(kAnn);
  testsupport::ScopedLogBuffer logs;
  auto hold = container().subscribe(apiKeysProvider);
  EXPECT_EQ(ids(settled(apiKeysProvider).value()), (QStringList{"k1", "k2"}));

  const kestrova::ApiKeyCreateResponse created = run(notifier().createApiKey(
      QStringLiteral("Build server"), {QStringLiteral("worker:enroll")}, brenk::DateTime::fromParts(2027, 3, 1)));
  EXPECT_TRUE(created.key.startsWith(QStringLiteral("kst_")));
  const ApiKeysState state = container().read(apiKeysProvider).value();
  // The new key goes in front of k1 and k2, although both were in the list before it.
  EXPECT_EQ(ids(state), (QStringList{created.apiKey.keyId, "k1", "k2"}));
  EXPECT_EQ(state.keys[0].name, QStringLiteral("Build server"));
  EXPECT_EQ(state.keys[0].prefix, created.apiKey.prefix);
  // The response carries both the full key and the view of it. The list must hold the view's short
  // prefix, which differs from the key itself.
  EXPECT_NE(state.keys[0].prefix, created.key);
  // Applied locally: the list was not loaded again, and the full key was written nowhere.
  EXPECT_EQ(sent("GET", "/go-api/api-keys"), 1u);
  // The whole record is searched as text, so the key would also be found in a nested field.
  for (const Json& record : logs->bufferedRecords()) {
    EXPECT_EQ(record.dump().find(created.key.toStdString()), std::string::npos) << record.dump();
  }
}

TEST_F(ApiKeysProviderTest, RevokeMarksTheKeyWhereItStandsAndAFailedOneLeavesItActive) {
  addKey("k1");
  addKey("k2");
  addKey("k3");
  signIn(kAnn);
  auto hold = container().subscribe(apiKeysProvider);
  const ApiKeysState before = settled(apiKeysProvider).value();
  // Moving the clock on by five minutes sets the revocation time apart from the time of the load,
  // so a stale time would fail the comparison below.
  clock_->advanceSeconds(300);

  run(notifier().revokeApiKey(before.keys[1]));
  const ApiKeysState after = container().read(apiKeysProvider).value();
  ASSERT_EQ(ids(after), (QStringList{"k1", "k2", "k3"}));
  EXPECT_EQ(after.keys[1].status, ApiKeyStatus::revoked);
  ASSERT_TRUE(after.keys[1].revokedAt);
  EXPECT_EQ(*after.keys[1].revokedAt, clock_->now().toUtc());
  EXPECT_TRUE(after.keys[1].revokedAt->isUtc());
  EXPECT_EQ(after.keys[1].name, before.keys[1].name);
  EXPECT_EQ(after.keys[1].createdAt, before.keys[1].createdAt);
  // The neighbours on both sides of k2 must come through unchanged.
  for (int i : {0, 2}) {
    EXPECT_EQ(after.keys[i].status, ApiKeyStatus::active);
    EXPECT_FALSE(after.keys[i].revokedAt);
  }
  EXPECT_EQ(requests("DELETE", "/go-api/api-keys/k2").size(), 1u);
  // Still the one GET from the subscription: the revocation was applied to the held list without
  // loading it again.
  EXPECT_EQ(sent("GET", "/go-api/api-keys"), 1u);

  standin().injectStatus("DELETE", "/go-api/api-keys/k1", 403, R"({"error":"not yours"})");
  const std::exception_ptr failed = caught(notifier().revokeApiKey(after.keys[0]));
  // Rethrowing a null exception_ptr is undefined, so the test stops here if the revocation raised
  // nothing.
  ASSERT_TRUE(failed);
  EXPECT_THROW(std::rethrow_exception(failed), brenk::AuthorizationError);
  const ApiKeysState kept = container().read(apiKeysProvider).value();
  EXPECT_EQ(kept.keys[0].status, ApiKeyStatus::active);
  EXPECT_FALSE(kept.keys[0].revokedAt);
  // The refused revocation of k1 must not undo the earlier one of k2.
  EXPECT_EQ(kept.keys[1].status, ApiKeyStatus::revoked);
}

TEST_F(ApiKeysProviderTest, AFailedLoadIsLoggedReportedAndShownUntilARefreshSucceeds) {
  addKey("k1");
  signIn(kAnn);
  testsupport::ScopedLogBuffer logs;
  // Refused outright (a refused token would be retried with real waits first).
  standin().injectStatus("GET", "/go-api/api-keys", 403, R"({"error":"no access"})", 2);
  // The fault is good for two answers: this load takes the first and the first refresh below takes
  // the second.
  auto hold = container().subscribe(apiKeysProvider);
  const auto failed = settled(apiKeysProvider);
  ASSERT_TRUE(failed.hasError());
  EXPECT_THROW(std::rethrow_exception(failed.error()), brenk::AuthorizationError);
  EXPECT_TRUE(loggedError(logs, QStringLiteral("Failed to load API keys: ") + failed.errorText()));
  EXPECT_EQ(reportsWithContext(logs, "apiKeysProvider"), 1);

  // A key made while the list shows its failure does not turn the failure into a list.
  run(notifier().createApiKey(QStringLiteral("CI"), {QStringLiteral("api:full")}, clock_->now()));
  EXPECT_TRUE(container().read(apiKeysProvider).hasError());

  // Still failing: refresh ends in the error value without raising.
  run(notifier().refresh());
  EXPECT_TRUE(container().read(apiKeysProvider).hasError());
  // Each failed load adds one report: one from the subscription and one from the refresh.
  EXPECT_EQ(reportsWithContext(logs, "apiKeysProvider"), 2);

  standin().clearFaults();
  QList<bool> loading;
  QObject context;
  // The listener gathers changes from here on. The expected pair, true then false, leaves no room
  // for a call with the current value on registering or for a second loading step.
  auto watch = container().listen(apiKeysProvider, &context, [&](const brenk::AsyncValue<ApiKeysState>& v) {
    loading << v.isLoading();
  });
  run(notifier().refresh());
  const auto recovered = container().read(apiKeysProvider);
  ASSERT_FALSE(recovered.hasError());
  // Two keys: k1 and the one created while the list was showing its failure, which the reload now
  // brings in.
  EXPECT_EQ(ids(recovered.value()).size(), 2);
  EXPECT_EQ(loading, (QList<bool>{true, false}));
}

}  // namespace
