#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "holder_test_support.h"
#include "kestrova/services/providers/company_providers.h"

namespace {

using brenk::Json;
using testsupport::nextTurn;

class CompanyProvidersTest : public testsupport::HolderTest {
 protected:
  // Stores an active role linking a user to an entity. Only ids are stored, so the user need not
  // exist: u-zed is a member without having an account.
  void member(const std::string& id, const std::string& user, const std::string& entity, const char* role = "OWNER") {
    standin().store().put("entity-user-roles", id,
                          Json{{"id", id}, {"user", {{"id", user}}}, {"role", role}, {"userRoleType", "ENTITY"},
                               {"status", "ACTIVE"}, {"entity", {{"id", entity}}}});
  }
  // The signed-in user also belongs to a team, whose role is stored before the company's, so
  // taking simply the first entity would give the wrong answer.
  void seedCompanies() {
    addAccount(kAnn, "u-ann");
    standin().store().put("users", "team-1", Json{{"id", "team-1"}, {"userType", "TEAM"}, {"firstName", "Crew"}});
    standin().store().put("users", "c1", Json{{"id", "c1"}, {"userType", "COMPANY"}, {"firstName", "Acme"}});
    member("m-team", "u-ann", "team-1");
    member("m-ann", "u-ann", "c1");
    member("m-zed", "u-zed", "c1", "USER");
  }
  // Needs a non-null exception. An ApiError without a code gives an empty string, while any other
  // type gives a readable sentence that then shows up in the failed comparison.
  static std::string code(std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const brenk::ApiError& e) {
      return e.code().value_or(QString()).toStdString();
    } catch (...) {
    }
    return "not an ApiError";
  }
  kestrova::CompanyNotifier& company() { return container().notifier(kestrova::companyProvider); }
};

TEST_F(CompanyProvidersTest, CompanyIsTheFirstCompanyEntityAndItsMembersAreListed) {
  seedCompanies();
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::companyProvider);
  const auto acme = run(holders.future(kestrova::companyProvider));
  ASSERT_TRUE(acme);
  EXPECT_EQ(acme->id, QStringLiteral("c1"));
  const auto role = run(holders.future(kestrova::companyRoleProvider));
  ASSERT_TRUE(role);
  // The role has to be the one in the company, not the m-team role of the same user.
  EXPECT_EQ(role->id, QStringLiteral("m-ann"));
  const auto members = run(holders.future(kestrova::companyMembersProvider));
  ASSERT_EQ(members.size(), 2);
  EXPECT_EQ(members[1]->id, QStringLiteral("m-zed"));
}

TEST_F(CompanyProvidersTest, WithoutACompanyNothingIsListed) {
  addAccount(kAnn, "u-ann");
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::companyProvider);
  EXPECT_FALSE(run(holders.future(kestrova::companyProvider)));
  EXPECT_FALSE(run(holders.future(kestrova::companyRoleProvider)));
  EXPECT_TRUE(run(holders.future(kestrova::companyMembersProvider)).isEmpty());
  // The empty list is decided locally: without a company there is no id to ask about, so no
  // members request goes out.
  EXPECT_EQ(sentMatching("GET", "/go-api/companies/.*/members"), 0u);
  // Nothing held: the delete sends nothing.
  const auto deleting = caught(company().deleteCompany());
  EXPECT_EQ(code(deleting), "COMPANY_DELETE_ERROR");
  EXPECT_EQ(brenk::errorText(deleting),
            QStringLiteral("ApiError: Failed to delete company: No company to delete (code: COMPANY_DELETE_ERROR)"));
  EXPECT_EQ(sentMatching("DELETE", "/go-api/companies/.*"), 0u);
}

TEST_F(CompanyProvidersTest, CreateUpdateAndDeleteSendOnlyWhatIsGiven) {
  addAccount(kAnn, "u-ann");
  signIn(kAnn);
  auto hold = container().subscribe(kestrova::companyProvider);
  EXPECT_FALSE(run(container().future(kestrova::companyProvider)));
  const auto created = run(company().createCompany(QStringLiteral("Acme")));
  ASSERT_TRUE(created);
  // Without a legal name in the details, the company name is used for both fields.
  EXPECT_EQ(requests("POST", "/go-api/companies")[0].body,
            R"({"firstName":"Acme","legalName":"Acme","userType":"COMPANY"})");
  EXPECT_EQ(*container().read(kestrova::companyProvider).valueOrNull(), created);

  kestrova::CompanyDetails website;
  website.website = QStringLiteral("https://acme.example");
  const auto updated = run(company().updateCompany(created, website));
  const auto patched = requests("PATCH", "/go-api/companies/" + created->id.toStdString());
  ASSERT_EQ(patched.size(), 1u);
  // Fields left unset in the details are omitted, not sent as null or empty, so an update cannot
  // blank the company's other data.
  EXPECT_EQ(patched[0].body, R"({"website":"https://acme.example"})");
  EXPECT_EQ(updated->website, QStringLiteral("https://acme.example"));

  run(company().deleteCompany());
  EXPECT_EQ(requests("DELETE", "/go-api/companies/" + created->id.toStdString()).size(), 1u);
  // The provider still has a value after the delete; it is the company inside that is empty. The
  // star removes only the outer layer.
  EXPECT_FALSE(*container().read(kestrova::companyProvider).valueOrNull());
}

TEST_F(CompanyProvidersTest, RefusedMembersListIsEmptyAndFailuresAreWrapped) {
  seedCompanies();
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::companyProvider);
  run(holders.future(kestrova::companyProvider));
  // Injected after the company has loaded, so that only the members request is refused.
  standin().injectStatus("GET", "/go-api/companies/c1/members", 403, R"({"message": "no"})");
  const auto members = settled(kestrova::companyMembersProvider);
  // The 403 is turned into an empty list instead of an error, so a member who may not see the
  // others gets an empty page.
  EXPECT_FALSE(members.hasError());
  EXPECT_TRUE(members.valueOrNull()->isEmpty());

  kestrova::CompanyDetails name;
  name.name = QStringLiteral("X");
  // No company with this id is stored, so the update fails and the failure is wrapped under the
  // update's own code.
  const auto updating = caught(company().updateCompany(std::make_shared<brenk::User>(QStringLiteral("nope")), name));
  EXPECT_EQ(code(updating), "COMPANY_UPDATE_ERROR");
  EXPECT_TRUE(brenk::errorText(updating).startsWith(QStringLiteral("ApiError: Failed to update company: ")));
}

TEST_F(CompanyProvidersTest, PendingInvitationsFollowTheSession) {
  addAccount(kAnn, "u-ann");
  standin().store().put("entity-user-roles", "inv-1",
                        Json{{"id", "inv-1"}, {"user", {{"id", "u-ann"}}}, {"role", "USER"},
                             {"userRoleType", "ENTITY"}, {"status", "PENDING"}, {"entity", {{"id", "c9"}}}});
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::pendingInvitesProvider);
  EXPECT_TRUE(run(holders.future(kestrova::pendingInvitesProvider)).isEmpty());
  signIn(kAnn);
  // Nothing is invalidated by hand: signing in alone makes the provider fetch again. The wait
  // skips both the loading phase and the earlier empty list.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto v = holders.read(kestrova::pendingInvitesProvider);
    return !v.isLoading() && v.hasValue() && v.valueOrNull()->size() == 1;
  }));
  EXPECT_EQ(holders.read(kestrova::pendingInvitesProvider).valueOrNull()->front()->id, QStringLiteral("inv-1"));
  // Answers with an object where a list is expected; the provider reads that as no invitations
  // instead of failing.
  standin().overrideRoute("GET", "/go-api/user-roles/pending-invites",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 200;
                            res.set_content("{}", "application/json");
                          });
  // Needed to drop the list already held, so that the replaced route is actually asked.
  holders.invalidate(kestrova::pendingInvitesProvider);
  EXPECT_TRUE(run(holders.future(kestrova::pendingInvitesProvider)).isEmpty());
}

// The details are filled in a different order from the expected text, which shows that the body
// function, not the caller, fixes the order of the keys. An update with nothing set gives an empty
// object.
TEST(CompanyBodiesTest, KeysInTheServicesOrder) {
  kestrova::CompanyDetails d;
  d.description = QStringLiteral("d");
  d.legalName = QStringLiteral("Acme Ltd");
  d.industry = QStringLiteral("i");
  EXPECT_EQ(kestrova::newCompanyBody(QStringLiteral("Acme"), d).dump(),
            R"({"firstName":"Acme","legalName":"Acme Ltd","userType":"COMPANY","industry":"i","description":"d"})");
  EXPECT_EQ(kestrova::companyUpdateBody({}).dump(), "{}");
}

}  // namespace
