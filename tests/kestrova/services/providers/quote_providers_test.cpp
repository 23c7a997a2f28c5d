#include <gtest/gtest.h>

#include <functional>

#include "brenk_common/models/line_item.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/customer_quote_providers.h"
#include "kestrova/services/providers/quote_request_providers.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using namespace brenk;
using namespace kestrova;

namespace {

using testsupport::runSync;

class QuoteProvidersTest : public testsupport::HolderTest {
 protected:
  // The base fixture has to be set up before its service and sign-in can be used.
  void SetUp() override {
    HolderTest::SetUp();
    addPoolUser(kAnn, Json::object());
    signIn(kAnn);
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
  }

  // A request for a1 with one contractor whose quote prices line item li1 of a1.
  void seedQuote(const std::string& status) {
    // The item costs 10.0 while the quote below offers 42.5 for it, so the price alone tells
    // whether the quote has been applied.
    standin().store().put("line-items", "li1",
                          Json{{"id", "li1"}, {"name", "Gutter"}, {"unitPrice", 10.0}, {"assessment", {{"id", "a1"}}}});
    standin().store().put("quote-requests", "q1",
                          Json{{"id", "q1"}, {"title", "Gutters"}, {"status", "OPEN"}, {"assessment", {{"id", "a1"}}}});
    // The quote line refers to the item by sourceLineItemUID. The given status decides whether the
    // service lets the quote be applied: "SUBMITTED" is accepted and "OPEN" refused.
    standin().store().put("contractor-quotes", "c1",
                          Json{{"id", "c1"},
                               {"contractorName", "Pat"},
                               {"status", status},
                               {"quoteRequest", {{"id", "q1"}}},
                               {"quoteLines", Json::array({{{"sourceLineItemUID", "li1"}, {"unitPrice", 42.5}}})}});
  }

  // The unit price of li1 as the assessment's line-item holder shows it (none while loading).
  std::optional<double> shownPrice() {
    // An empty result never equals a price, so the waits below go on polling through a reload
    // instead of accepting the old value. Only the first item is read, which is enough as long as
    // li1 is the only one seeded.
    const auto tree = container().read(assessmentLineItemsProvider(QStringLiteral("a1")));
    if (tree.isLoading() || !tree.hasValue() || tree.valueOrNull()->allItems.isEmpty()) return std::nullopt;
    return tree.valueOrNull()->allItems[0]->unitPrice;
  }
};

TEST_F(QuoteProvidersTest, ApplyingAQuoteReloadsTheTreeAndTheQuoteHoldersAndRaisesTheCounter) {
  seedQuote("SUBMITTED");
  ProviderContainer& holders = container();
  auto tree = holders.subscribe(assessmentLineItemsProvider(QStringLiteral("a1")));
  auto list = holders.subscribe(quoteRequestsProvider(QStringLiteral("a1")));
  auto detail = holders.subscribe(quoteRequestDetailProvider(QStringLiteral("q1")));
  // The old price must have been shown once. Otherwise the later 42.5 could come from a first load
  // instead of a reload.
  ASSERT_TRUE(testsupport::waitUntil([&] { return shownPrice() == 10.0; }));
  const auto rows = run(holders.future(quoteRequestsProvider(QStringLiteral("a1"))));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].submittedCount, 1);
  run(holders.future(quoteRequestDetailProvider(QStringLiteral("q1"))));
  // Compared relative to this value, so the test does not depend on where the counter starts.
  const int before = holders.read(lineItemsVersionProvider);

  run(applyContractorQuote(holders, "a1", "c1", "q1"));

  // Read without a wait, so the counter has already been raised when the operation's task ends.
  // The holders reload afterwards and are waited for.
  EXPECT_EQ(holders.read(lineItemsVersionProvider), before + 1);
  EXPECT_TRUE(testsupport::waitUntil([&] { return shownPrice() == 42.5; }));
  // One first load and one reload. Raising the counter and refreshing the tree must not add up to
  // two reloads.
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/line-items-tree"), 2u);
  EXPECT_TRUE(testsupport::waitUntil([&] {
    const auto value = holders.read(quoteRequestDetailProvider(QStringLiteral("q1")));
    // Checks the loading state before looking inside, as the detail may still hold the quote in
    // its former status while it reloads.
    return !value.isLoading() && value.hasValue() && value.valueOrNull()->contractorQuotes.size() == 1 &&
           value.valueOrNull()->contractorQuotes[0]->status == ContractorQuoteStatus::applied;
  }));
  // The list row is a summary of its own and has to be reloaded too: it now names c1 as the
  // applied quote.
  EXPECT_TRUE(testsupport::waitUntil([&] {
    const auto value = holders.read(quoteRequestsProvider(QStringLiteral("a1")));
    return !value.isLoading() && value.hasValue() &&
           value.valueOrNull()->at(0).appliedContractorQuoteUID == std::optional<QString>("c1");
  }));
}

TEST_F(QuoteProvidersTest, AFailedApplyChangesNoHolderAndNoCounter) {
  seedQuote("OPEN");  // nothing submitted: the service refuses
  ProviderContainer& holders = container();
  auto tree = holders.subscribe(assessmentLineItemsProvider(QStringLiteral("a1")));
  auto list = holders.subscribe(quoteRequestsProvider(QStringLiteral("a1")));
  // Both holders are loaded before the attempt, which makes the counts of 1 further down a fair
  // baseline.
  ASSERT_TRUE(testsupport::waitUntil([&] { return shownPrice() == 10.0; }));
  run(holders.future(quoteRequestsProvider(QStringLiteral("a1"))));
  const int before = holders.read(lineItemsVersionProvider);

  // The service's conflict status has to reach the caller through the error text.
  EXPECT_TRUE(failure(applyContractorQuote(holders, "a1", "c1", "q1")).contains("409"));
  // The condition is never true, so this simply waits 100 milliseconds. A reload started by
  // mistake gets time to show up in the counts below.
  testsupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));

  EXPECT_EQ(holders.read(lineItemsVersionProvider), before);
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/line-items-tree"), 1u);
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/quote-requests"), 1u);
  // The refusal left the stored price at 10.0, so the holders are right not to reload.
  EXPECT_EQ(standin().store().get("line-items", "li1")->at("unitPrice"), 10.0);
}

// Checks the exact request of each operation, above all which optional fields are left out and
// which are sent empty.
TEST_F(QuoteProvidersTest, OperationsSendTheirBodiesAndOperationNames) {
  seedQuote("SUBMITTED");
  standin().store().put("customer-quotes", "cq1",
                        Json{{"id", "cq1"}, {"title", "Roof"}, {"customerName", "Lee"}, {"assessment", {{"id", "a1"}}}});
  ProviderContainer& holders = container();
  struct Case {
    std::function<QCoro::Task<>()> call;
    std::string method;
    std::string path;
    std::string body;  // exact text; "" for none
  };
  // Only the request matters here: the stand-in refuses a quote without line items.
  const auto ignore = [](auto task) -> QCoro::Task<> {
    try {
      // The task is a by-value parameter and so lives in this coroutine's frame. Awaiting it
      // inside the try block brings a refusal here, where it is dropped.
      co_await std::move(task);
    } catch (...) {
    }
  };
  // The calls are stored as functions, not as started tasks, because a task sends its request as
  // soon as it is created and the recorded requests are cleared before each case. Null strings for
  // email and notes leave their keys out, as do attachment lists that are not passed. Line item
  // ids are sent even when empty, and so are the two lists when attachments are updated.
  const std::vector<Case> cases = {
      {[&] { return ignore(createQuoteRequest(holders, "a1", "Roof", {})); },
       "POST", "/go-api/assessments/a1/quote-requests", R"({"title":"Roof","lineItemUIDs":[]})"},
      {[&] { return ignore(createQuoteRequest(holders, "a1", "Roof", {"li1"}, QString("Soon"), {"f1"}, {"i1"})); },
       "POST", "/go-api/assessments/a1/quote-requests",
       R"({"title":"Roof","lineItemUIDs":["li1"],"notes":"Soon","assessmentFileUIDs":["f1"],"assessmentImageUIDs":["i1"]})"},
      {[&] { return ignore(updateQuoteRequestAttachments(holders, "q1", {}, {})); },
       "PUT", "/go-api/quote-requests/q1/attachments", R"({"assessmentFileUIDs":[],"assessmentImageUIDs":[]})"},
      {[&] { return ignore(addContractorToQuoteRequest(holders, "q1", "Pat", QString())); },
       "POST", "/go-api/quote-requests/q1/contractors", R"({"name":"Pat"})"},
      {[&] { return ignore(addContractorToQuoteRequest(holders, "q1", "Pat", QString("p@x.test"))); },
       "POST", "/go-api/quote-requests/q1/contractors", R"({"name":"Pat","email":"p@x.test"})"},
      {[&] { return ignore(closeQuoteRequest(holders, "a1", "q1")); }, "POST", "/go-api/quote-requests/q1/close", ""},
      {[&] { return ignore(createCustomerQuote(holders, "a1", "Roof", "Lee", QString(), {"li1"}, QString())); },
       "POST", "/go-api/assessments/a1/customer-quotes",
       R"({"title":"Roof","customerName":"Lee","lineItemUIDs":["li1"]})"},
      {[&] {
         // The counterpart of the case above: email, notes and a file are given, and the empty
         // item list still appears as [].
         return ignore(createCustomerQuote(holders, "a1", "Roof", "Lee", QString("l@x.test"), {}, QString("n"), {"f"}));
       },
       "POST", "/go-api/assessments/a1/customer-quotes",
       R"({"title":"Roof","customerName":"Lee","customerEmail":"l@x.test","lineItemUIDs":[],"notes":"n","assessmentFileUIDs":["f"]})"},
      {[&] { return ignore(sendCustomerQuote(holders, "a1", "cq1")); }, "POST", "/go-api/customer-quotes/cq1/send", ""},
      {[&] { return ignore(createProjectFromAssessment(holders, "a1")); }, "POST", "/go-api/assessments/a1/project",
       "{}"},
  };
  for (const Case& c : cases) {
    // Several cases post to the same path, so without clearing, the count of 1 would fail from the
    // second such case on.
    standin().clearRequests();
    run(c.call());
    const auto sentNow = requests(c.method, c.path);
    // Asserted before indexing, since sentNow[0] does not exist when nothing was sent.
    ASSERT_EQ(sentNow.size(), 1u) << c.method << " " << c.path;
    // Comparing text also fixes the order of the keys, and it tells no body from an empty object:
    // closing a request sends nothing, while creating a project sends {}.
    EXPECT_EQ(sentNow[0].body, c.body) << c.path;
  }
}

TEST_F(QuoteProvidersTest, CreatedRequestsAreMadeLocallyAndRepliesAreReadStrictly) {
  ProviderContainer& holders = container();
  // The service confirms the creation but returns an empty object, so everything in the result
  // below must come from the arguments or from defaults.
  standin().overrideRoute("POST", R"(/go-api/assessments/a1/quote-requests)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendJson(res, 201, Json::object());
                          });
  auto list = holders.subscribe(quoteRequestsProvider(QStringLiteral("a1")));
  // Completes the first load, so that a second GET can only be the reload after the creation.
  run(holders.future(quoteRequestsProvider(QStringLiteral("a1"))));
  const QuoteRequest created = run(createQuoteRequest(holders, "a1", "Roof", {}, QString("")));
  // A null and an empty QString compare equal, so this only requires that there is no id, in
  // either form.
  EXPECT_EQ(created.id, QString());
  EXPECT_EQ(created.title, QStringLiteral("Roof"));
  EXPECT_EQ(created.status, QuoteRequestStatus::open);
  // The list is loaded again although the reply named no request.
  EXPECT_TRUE(testsupport::waitUntil([&] { return sent("GET", "/go-api/assessments/a1/quote-requests") == 2; }));

  struct Case {
    std::string reply;
    bool fails;
    QString link;
  };
  // A missing link is accepted and read as empty. A field of the wrong type is not: the number 9
  // as contractorQuoteUID fails the whole reply even though its link is fine. A reply without a
  // body fails as well.
  for (const Case& c : std::vector<Case>{{R"({})", false, ""},
                                         {R"({"link":"https://q/1","contractorQuoteUID":"c9"})", false, "https://q/1"},
                                         {R"({"link":"https://q/1","contractorQuoteUID":9})", true, ""},
                                         {"", true, ""}}) {
    // The handler stays registered after this pass of the loop, so it keeps its own copy of the
    // reply.
    standin().overrideRoute("GET", R"(/go-api/contractor-quotes/c1/invite-link)",
                            [reply = c.reply](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = 200;
                              if (!reply.empty()) res.set_content(reply, "application/json");
                            });
    try {
      const ContractorInvite invite = run(getContractorInviteLink(holders, "c1"));
      // Reached only when the call did not throw. Together with the check in the catch block, this
      // reports both a missing failure and an unexpected one.
      EXPECT_FALSE(c.fails) << c.reply;
      EXPECT_EQ(invite.link, c.link) << c.reply;
    } catch (...) {
      EXPECT_TRUE(c.fails) << c.reply << ": " << errorText(std::current_exception()).toStdString();
    }
  }
}

TEST_F(QuoteProvidersTest, RevisingReadsTheNewIdBeforeInvalidatingAndDetailsAreKeyedByAssessment) {
  standin().store().put("customer-quotes", "cq1",
                        Json{{"id", "cq1"}, {"title", "Roof"}, {"customerName", "Lee"}, {"assessment", {{"id", "a1"}}}});
  ProviderContainer& holders = container();
  auto list = holders.subscribe(customerQuotesProvider(QStringLiteral("a1")));
  // The same quote under two assessments. The key is the pair of ids, so these are two holders
  // that load separately, which gives the two GETs counted below.
  auto inA1 = holders.subscribe(customerQuoteDetailProvider(CustomerQuoteKey("a1", "cq1")));
  auto inA2 = holders.subscribe(customerQuoteDetailProvider(CustomerQuoteKey("a2", "cq1")));
  run(holders.future(customerQuotesProvider(QStringLiteral("a1"))));
  run(holders.future(customerQuoteDetailProvider(CustomerQuoteKey("a1", "cq1"))));
  run(holders.future(customerQuoteDetailProvider(CustomerQuoteKey("a2", "cq1"))));
  EXPECT_EQ(sent("GET", "/go-api/customer-quotes/cq1"), 2u);

  // The answer is the customer's link the service stored (its reference is not the quote's id).
  const QString link = run(sendCustomerQuote(holders, "a1", "cq1"));
  EXPECT_TRUE(link.startsWith(QStringLiteral("https://app.kestrova.test/customer-quote/"))) << link.toStdString();
  // Compared with the stored record, so the link must be the one the service saved, not one put
  // together on the client.
  EXPECT_EQ(link.toStdString(), (*standin().store().get("customer-quotes", "cq1"))["link"].get<std::string>());
  // Only the holder keyed by a1 loads again.
  EXPECT_TRUE(testsupport::waitUntil([&] { return sent("GET", "/go-api/customer-quotes/cq1") == 3; }));
  // The wait above ends as soon as the third GET is seen. A fourth, from the holder keyed by a2,
  // could still follow, so the count is checked again after a pause.
  testsupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(sent("GET", "/go-api/customer-quotes/cq1"), 3u);

  // Measured here instead of assumed, because sending the quote may have reloaded the list
  // already.
  const size_t listLoads = sent("GET", "/go-api/assessments/a1/customer-quotes");
  // A success status whose body lacks the new quote's id.
  standin().overrideRoute("POST", R"(/go-api/customer-quotes/cq1/revise)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendJson(res, 201, Json::object());
                          });
  EXPECT_ANY_THROW(run(reviseCustomerQuote(holders, "a1", "cq1")));
  testsupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  // The missing id raised the error before the list was invalidated. In the opposite order, one
  // more GET would have been sent by now.
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/customer-quotes"), listLoads);
  // No project was created for a1, which is an ordinary answer without a value and not an error.
  EXPECT_FALSE(run(fetchLinkedProject(holders, "a1")).has_value());
}

}  // namespace
