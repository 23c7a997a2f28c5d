#include <gtest/gtest.h>

#include "brenk_common/services/base_upload_service.h"
#include "holder_test_support.h"
#include "kestrova/services/providers/policy_providers.h"

namespace {

using brenk::Json;

class PolicyProvidersTest : public testsupport::HolderTest {
 protected:
  // Sets the body of the list reply. The text is captured by copy because the route answers long
  // after the argument is gone.
  void answerList(std::string body) {
    standin().overrideRoute("GET", "/go-api/policies", [body](const standin::Request&, standin::Response& res,
                                                              const standin::Params&) {
      res.status = 200;
      res.set_content(body, "application/json");
    });
  }
  // Waits on the provider's future, so after an invalidation it gives the newly loaded list.
  kestrova::PolicyList listed() { return run(container().future(kestrova::policyProvider)); }
};

TEST_F(PolicyProvidersTest, SignedOutThereAreNoPoliciesAndNothingIsSent) {
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::policyProvider);
  EXPECT_TRUE(listed().isEmpty());
  // The lookup by id must also end with an empty result when signed out, not with an error or an
  // endless wait.
  EXPECT_FALSE(run(holders.future(kestrova::policyByIdProvider(QStringLiteral("p1")))));
  EXPECT_EQ(sent("GET", "/go-api/policies"), 0u);
}

TEST_F(PolicyProvidersTest, ListRepliesAreReadLeniently) {
  addAccount(kAnn, "u-ann");
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::policyProvider);
  struct Case {
    const char* reply;
    int count;
  };
  // A missing list and a null list both count as empty. In the third reply "x" is not an object
  // and is skipped, so just p1 remains and the count is 1.
  for (const Case& c : {Case{"{}", 0}, Case{R"({"policies": null})", 0}, Case{R"({"policies": ["x", {"id": "p1"}]})", 1}}) {
    answerList(c.reply);
    // The list is already held, so the new reply is not used until the provider is told to load
    // again.
    holders.invalidate(kestrova::policyProvider);
    EXPECT_EQ(listed().size(), c.count) << c.reply;
  }
  // The last reply of the loop is still the current list, so p1 is found and p2 is not.
  EXPECT_EQ(run(holders.future(kestrova::policyByIdProvider(QStringLiteral("p1"))))->id, QStringLiteral("p1"));
  EXPECT_FALSE(run(holders.future(kestrova::policyByIdProvider(QStringLiteral("p2")))));
  // A number in place of the list is not read as empty: the load fails with a type error.
  answerList(R"({"policies": 3})");
  holders.invalidate(kestrova::policyProvider);
  const QString failed = failure(holders.future(kestrova::policyProvider));
  EXPECT_TRUE(failed.startsWith(QStringLiteral("Exception: Failed to fetch policies: TypeError"))) << failed.toStdString();
}

TEST_F(PolicyProvidersTest, RenameSendsBothTextsAndReloads) {
  addAccount(kAnn, "u-ann");
  standin().store().put("policies", "p1", Json{{"id", "p1"}, {"name", "Home"}, {"user", {{"id", "u-ann"}}}});
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::policyProvider);
  const auto policy = listed().front();
  // The description is the first argument and the name the second. The empty description is still
  // sent, as "", so it can clear the old text.
  run(holders.notifier(kestrova::policyProvider).updatePolicy(QString(""), QStringLiteral("Contents"), policy));
  EXPECT_EQ(requests("PATCH", "/go-api/policies/p1")[0].body, R"({"name":"Contents","description":""})");
  EXPECT_EQ(*listed().front()->name, QStringLiteral("Contents"));
  // The first load and the reload after the rename.
  EXPECT_EQ(sent("GET", "/go-api/policies"), 2u);
  const QString failed = failure(holders.notifier(kestrova::policyProvider)
                                     .updatePolicy(QString(), QStringLiteral("X"),
                                                   std::make_shared<brenk::Policy>(QStringLiteral("gone"))));
  // The store has no policy with the id "gone", so the update must fail with this prefix in front
  // of the cause.
  EXPECT_TRUE(failed.startsWith(QStringLiteral("Exception: Failed to update policy: "))) << failed.toStdString();
}

TEST_F(PolicyProvidersTest, DocumentsAreRegisteredUnderTheKeyThatHoldsTheirContent) {
  openStorage();
  addAccount(kAnn, "u-ann");
  standin().store().put("policies", "p1", Json{{"id", "p1"}, {"name", "Home"}, {"user", {{"id", "u-ann"}}}});
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::policyProvider);
  const auto policy = listed().front();
  const QByteArray bytes("%PDF-1.4 wording");
  brenk::PickedFile file{QStringLiteral("Roof Report (final).pdf"), bytes.size(), std::nullopt, bytes};
  // Adds the same file twice, one call after the other, so the second upload meets content that is
  // already stored.
  for (int i = 0; i < 2; ++i) run(holders.notifier(kestrova::policyProvider).addDocumentToPolicy(file, policy));
  // The key is derived from the SHA-256 of the bytes alone. Both rounds therefore share one key,
  // whatever the file is called.
  const std::string key =
      brenk::BaseUploadService::contentAddressedKey(brenk::BaseUploadService::computeSha256Hex(bytes)).toStdString();
  const auto attached = requests("POST", "/go-api/policies/p1/documents");
  const auto registered = requests("POST", "/go-api/user/files");
  ASSERT_EQ(attached.size(), 2u);
  ASSERT_EQ(registered.size(), 2u);
  for (const auto& r : attached) {
    EXPECT_EQ(Json::parse(r.body),
              (Json{{"bucket", "kestrova-files"}, {"key", key}, {"contentType", "application/pdf"}, {"size", bytes.size()}}));
  }
  EXPECT_EQ(Json::parse(registered[0].body)["s3_key"], key);
  // The original name, with its spaces and brackets, is kept in the file registration, since the
  // key does not contain it.
  EXPECT_EQ(Json::parse(registered[0].body)["name"], "Roof Report (final).pdf");
  EXPECT_EQ(sent("PUT", "/s3/kestrova-files/" + key), 1u);  // the content is stored once
  ASSERT_EQ(listed().front()->documents.size(), 2);

  // Copies the document out of the list, so it does not depend on the list that the removal
  // replaces.
  const auto document = *listed().front()->documents.front();
  run(holders.notifier(kestrova::policyProvider).removeDocumentFromPolicy(document, policy));
  // Both entries point to the same key, yet removing one must leave the other attached.
  EXPECT_EQ(listed().front()->documents.size(), 1);
}

}  // namespace
