#include "kestrova/services/integrations/accounting_platform.h"

#include <gtest/gtest.h>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/error/errors.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace {

using kestrova::AccountingList;
using kestrova::AccountingPlatform;

// The accounting service's replies as the stand-in is told to give them, read through the
// panel's plain requests with a token of the stand-in's.
class AccountingPlatformTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    const QString token = signedToken();
    brenk::setSessionAccessTokenSource([token]() -> QCoro::Task<QString> { co_return token; });
    brenk::setDirectRequestBaseUrl(baseUrl());
  }
  void TearDown() override {
    brenk::setDirectRequestBaseUrl(std::nullopt);
    brenk::setSessionAccessTokenSource({});
    StandinTest::TearDown();
  }
  void answer(const char* method, const std::string& path, std::string body) {
    // The body is captured by value because the handler runs later, when the request arrives. The
    // loop below scripts the same path again for each case and relies on the newest answer being
    // used.
    standin().overrideRoute(method, path, [body](const standin::Request&, standin::Response& res, const standin::Params&) {
      res.status = 200;
      res.set_content(body, "application/json");
    });
  }
};

// Text nested `depth` levels deep under the reply's key.
std::string nestedReply(const std::string& key, int depth) {
  // A depth of 3 gives "extra":[[[]]], and the enclosing object adds one more level. The list
  // under `key` stays well formed, so a refusal comes from the nesting and not from the rows.
  return "{\"" + key + "\":[{\"code\":\"200\",\"name\":\"Sales\"}],\"extra\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(AccountingPlatformTest, RepliesAreReadWithTheLimitsOfEveryOtherReader) {
  const AccountingPlatform& xero = AccountingPlatform::xero();
  const std::string path = "/go-api/integrations/xero/account-codes";
  // 100 levels lie well under the limit of 512, so the one row is read although "extra" is nested.
  answer("GET", path, nestedReply("accountCodes", 100));
  const auto read = testsupport::runSync(kestrova::fetchAccountingList(xero, AccountingList::accounts));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 1);

  const struct {
    const char* name;
    std::string body;
    const char* failure;
  } refused[] = {
      {"too deep", nestedReply("accountCodes", 600), "JSON nested deeper than 512 levels"},
      {"a hundred thousand levels", nestedReply("accountCodes", 100000), "JSON nested deeper than 512 levels"},
      {"malformed", "{\"accountCodes\":[1,]}", ""},
  };
  // Each reply must end in a FormatError; an exception of another type passes the catch and fails
  // the test. The first two cases go past 512 levels, one of them by far, and the third breaks
  // JSON's grammar with a trailing comma.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    answer("GET", path, c.body);
    try {
      testsupport::runSync(kestrova::fetchAccountingList(xero, AccountingList::accounts));
      ADD_FAILURE() << "the reply was read";
    } catch (const brenk::FormatError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.failure))) << e.message().toStdString();
    }
  }

  // The sign-in address of a reply that cannot be read is no address.
  answer("POST", "/go-api/integrations/xero/oauth/start", "{\"authUrl\":" + std::string(600, '[') + std::string(600, ']') + "}");
  // Here the caller gets the fixed message about the URL, not the nesting message the list request
  // gives for a reply just as deep.
  try {
    testsupport::runSync(kestrova::startAccountingOAuth(xero));
    ADD_FAILURE() << "an address was given";
  } catch (const brenk::Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Invalid OAuth URL received"));
  }
}

}  // namespace
