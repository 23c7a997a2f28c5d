/*
 * Tests the quote routes from both ends: signed-in calls create, send and close quotes, and calls
 * without a token answer them through the reference in a link. The fixture writes a small
 * assessment straight into the store, and the tests pull the reference out of a reply and use it
 * in the next call. After an answer, they read the quote back through the detail routes or the
 * store to see what it changed. The last test uses the demo data instead.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;

// What the links of the quotes do: a contractor prices the scope through its invite, a
// customer answers a sent quote; and what the quote screens read back.
class StandinQuoteLinks : public testsupport::StandinTest {
 protected:
  // The request's scope names just the group g1; its lines l1 and l2 belong to it through their
  // parent. The fence item is in the same assessment but outside that scope, for the refusal test.
  // The order keys run against the ids, so sorting by id would be noticed.
  void SetUp() override {
    StandinTest::SetUp();
    auto& store = standin().store();
    store.put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
    store.put("line-items", "g1", Json{{"id", "g1"}, {"name", "Roof"}, {"assessment", {{"id", "a1"}}}});
    store.put("line-items", "l1",
              Json{{"id", "l1"}, {"name", "Tiles"}, {"orderKey", 2}, {"parentLineItem", {{"id", "g1"}}}});
    store.put("line-items", "l2",
              Json{{"id", "l2"}, {"name", "Ridge"}, {"orderKey", 1}, {"parentLineItem", {{"id", "g1"}}}});
    store.put("line-items", "other", Json{{"id", "other"}, {"name", "Fence"}, {"assessment", {{"id", "a1"}}}});
    store.put("assessment-files", "f1", Json{{"id", "f1"}, {"name", "plan.pdf"}});
    store.put("quote-requests", "q1",
              Json{{"id", "q1"},
                   {"title", "Roof"},
                   {"status", "OPEN"},
                   {"lineItemUIDs", {"g1"}},
                   {"assessmentFileUIDs", {"f1"}},
                   {"assessment", {{"id", "a1"}}}});
  }
  // The token is made anew on each call, so assigning subject_ changes who the following requests
  // come from.
  QList<QPair<QByteArray, QByteArray>> bearer() {
    return {{"Authorization", "Bearer " + signedToken(3600, subject_).toUtf8()}, {"Content-Type", "application/json"}};
  }
  std::string subject_ = "user-1";  // the demo test signs in as the demo account
  // Unsigned calls leave out the Authorization header, as someone holding just a link has no
  // account. A wrong status is recorded without ending the test, and a body that is not JSON gives
  // a discarded value instead of throwing.
  Json call(const char* method, const QString& path, const QByteArray& body = {}, int expected = 200, bool signedIn = true) {
    const auto headers = signedIn ? bearer() : QList<QPair<QByteArray, QByteArray>>{{"Content-Type", "application/json"}};
    const auto reply = testsupport::httpProbe(method, url(path), body, headers);
    EXPECT_EQ(reply.status, expected) << method << " " << path.toStdString() << ": " << reply.body.toStdString();
    return reply.body.isEmpty() ? Json() : Json::parse(reply.body.toStdString(), nullptr, false);
  }
  // The reference at the end of a link.
  static QString refOf(const Json& reply) {
    // A link ending in "/abc" gives "abc". Without a slash the search returns -1 and the whole
    // text is kept, so a reply with no link gives an empty reference.
    const QString link = QString::fromStdString(reply.value("link", ""));
    return link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
  }
  // The record must exist, since the result of the lookup is dereferenced unchecked.
  Json contractorQuote(const std::string& id) { return *standin().store().get("contractor-quotes", id); }
};

// Follows one invite from its creation to the submitted prices, then reads the request back as its
// owner sees it.
TEST_F(StandinQuoteLinks, AContractorSubmitsThroughItsInviteAndTheDetailShowsTheScopeAsATree) {
  const Json added = call("POST", "/go-api/quote-requests/q1/contractors", R"({"name":"Ann"})", 201);
  const std::string id = added["contractorQuoteUID"].get<std::string>();
  const QString ref = refOf(added);
  ASSERT_FALSE(ref.isEmpty());
  EXPECT_NE(ref.toStdString(), id) << "the link must not carry the record's id";

  // One line gives a unit price and the other a total price; either form is accepted.
  const QByteArray prices =
      R"({"quoteLines":[{"sourceLineItemUID":"l1","unitPrice":12.5},{"sourceLineItemUID":"l2","totalPrice":99}],
          "totalAmount":149,"notes":"Two weeks"})";
  // The record's id in place of the reference must find nothing, so knowing an id does not let
  // anyone submit.
  call("POST", "/go-api/contractor-invites/" + QString::fromStdString(id) + "/submit", prices, 404, false);
  call("POST", "/go-api/contractor-invites/" + ref + "/submit", prices, 200, false);

  const Json detail = call("GET", "/go-api/quote-requests/q1");
  ASSERT_EQ(detail["contractorQuotes"].size(), 1u);
  const Json& quote = detail["contractorQuotes"][0];
  EXPECT_EQ(quote["status"], "SUBMITTED");
  EXPECT_EQ(quote["totalAmount"], 149);
  EXPECT_EQ(quote["quoteLines"].size(), 2u);
  // The reference gives access to the invite, so the detail must not repeat it.
  EXPECT_FALSE(quote.contains("inviteRef"));
  // The group is the single root and its lines appear beneath it, not beside it.
  ASSERT_EQ(detail["scopeLineItems"].size(), 1u);
  const Json& group = detail["scopeLineItems"][0];
  EXPECT_EQ(group["uid"], "g1");
  ASSERT_EQ(group["childLineItems"].size(), 2u);
  EXPECT_EQ(group["childLineItems"][0]["uid"], "l2");  // by order key
  EXPECT_EQ(group["childLineItems"][1]["uid"], "l1");
  ASSERT_EQ(detail["files"].size(), 1u);
  EXPECT_EQ(detail["files"][0]["name"], "plan.pdf");
}

// Tries bad bodies on an open invite first, then a good body on a closed request, and last a
// removed contractor's invite.
TEST_F(StandinQuoteLinks, SubmissionsOutsideTheScopeToAClosedRequestOrOfARemovedContractorAreRefused) {
  const Json added = call("POST", "/go-api/quote-requests/q1/contractors", R"({"name":"Ann"})", 201);
  const QString submit = "/go-api/contractor-invites/" + refOf(added) + "/submit";
  // In order: an item outside the scope, a price sent as text, a line that names no item, and a
  // body without quoteLines.
  const struct {
    const char* body;
    int status;
  } refused[] = {
      {R"({"quoteLines":[{"sourceLineItemUID":"other","unitPrice":1}]})", 400},
      {R"({"quoteLines":[{"sourceLineItemUID":"l1","unitPrice":"12"}]})", 400},
      {R"({"quoteLines":[{"unitPrice":1}]})", 400},
      {R"({"totalAmount":5})", 400},
  };
  for (const auto& c : refused) call("POST", submit, c.body, c.status, false);
  // None of the refused bodies may have moved the quote out of OPEN.
  EXPECT_EQ(contractorQuote(added["contractorQuoteUID"].get<std::string>())["status"], "OPEN");

  call("POST", "/go-api/quote-requests/q1/close", "{}");
  // An empty list of lines is a valid body here, so the conflict comes from the closed request.
  call("POST", submit, R"({"quoteLines":[]})", 409, false);

  // A contractor can still be added after closing. Because the request is closed, the 404 below
  // also shows that the missing invite is noticed before the request's state.
  const Json second = call("POST", "/go-api/quote-requests/q1/contractors", R"({"name":"Bo"})", 201);
  call("DELETE", "/go-api/contractor-quotes/" + QString::fromStdString(second["contractorQuoteUID"].get<std::string>()), {},
       204);
  call("POST", "/go-api/contractor-invites/" + refOf(second) + "/submit", R"({"quoteLines":[]})", 404, false);
}

// Takes one quote through sending, resending and declining, then a revision of it through
// acceptance, and a second quote through cancelling.
TEST_F(StandinQuoteLinks, ACustomerAnswersOnlyASentQuoteThroughItsCurrentLink) {
  auto& store = standin().store();
  store.put("customer-quotes", "c1",
            Json{{"id", "c1"}, {"title", "Roof"}, {"status", "DRAFT"}, {"customerName", "Cy"}, {"lineItemUIDs", {"g1"}},
                 {"assessment", {{"id", "a1"}}}});
  const QString first = refOf(call("POST", "/go-api/customer-quotes/c1/send", "{}"));
  const QString second = refOf(call("POST", "/go-api/customer-quotes/c1/resend", "{}"));
  EXPECT_NE(first, second) << "a resend gives a fresh link";
  // The resend replaced the first reference, so the old link finds nothing even though the quote
  // is still waiting for an answer.
  call("POST", "/go-api/customer-quote-links/" + first + "/decline", R"({"reason":"Too dear"})", 404, false);
  call("POST", "/go-api/customer-quote-links/" + second + "/decline", R"({"reason":"Too dear"})", 200, false);
  // The link is still found after the answer, but a quote can be answered once, so this is a
  // conflict and not a 404.
  call("POST", "/go-api/customer-quote-links/" + second + "/accept", {}, 409, false);

  const Json detail = call("GET", "/go-api/customer-quotes/c1");
  EXPECT_EQ(detail["status"], "DECLINED");
  EXPECT_EQ(detail["declineReason"], "Too dear");
  EXPECT_TRUE(detail["respondedAt"].is_string());
  // As with the contractor's invite, the detail keeps the reference to itself.
  EXPECT_FALSE(detail.contains("linkRef"));
  ASSERT_EQ(detail["lineItems"].size(), 1u);
  EXPECT_EQ(detail["lineItems"][0]["childLineItems"].size(), 2u);

  // A revision starts without the answer; accepting its link marks it accepted.
  const std::string revision = call("POST", "/go-api/customer-quotes/c1/revise", "{}", 201)["uid"].get<std::string>();
  // The revision has a uid of its own and must be sent to get a link.
  const QString revisionRef = refOf(call("POST", "/go-api/customer-quotes/" + QString::fromStdString(revision) + "/send", "{}"));
  EXPECT_FALSE(store.get("customer-quotes", revision)->contains("declineReason"));
  call("POST", "/go-api/customer-quote-links/" + revisionRef + "/accept", {}, 200, false);
  EXPECT_EQ((*store.get("customer-quotes", revision))["status"], "ACCEPTED");

  // Cancelling takes the link away.
  store.put("customer-quotes", "c2",
            Json{{"id", "c2"}, {"title", "Fence"}, {"status", "DRAFT"}, {"customerName", "Cy"}, {"assessment", {{"id", "a1"}}}});
  // The reference has to be taken before cancelling, whose 204 reply has no body to read it from.
  const QString cancelled = refOf(call("POST", "/go-api/customer-quotes/c2/send", "{}"));
  call("POST", "/go-api/customer-quotes/c2/cancel", "{}", 204);
  call("POST", "/go-api/customer-quote-links/" + cancelled + "/accept", {}, 404, false);
}

// Compares sets of statuses, so several quotes may share one, but a missing or unexpected status
// fails.
TEST_F(StandinQuoteLinks, TheDemoTenderHasAContractorOfEachStatusAndACustomerQuoteInEachStatus) {
  standin::seedDemoData(standin());
  // The demo records are read as the demo account, so the subject must change before the first
  // request.
  subject_ = demoSubject();
  const Json detail = call("GET", "/go-api/quote-requests/demo-quote-request");
  std::set<std::string> statuses;
  for (const Json& quote : detail["contractorQuotes"]) statuses.insert(quote["status"].get<std::string>());
  EXPECT_EQ(statuses, (std::set<std::string>{"OPEN", "SUBMITTED", "APPLIED"}));
  ASSERT_FALSE(detail["scopeLineItems"].empty());
  EXPECT_FALSE(detail["scopeLineItems"][0]["childLineItems"].empty());
  std::set<std::string> customerStatuses;
  const Json rows = call("GET", "/go-api/assessments/demo-tender/customer-quotes");
  for (const Json& row : rows["customerQuotes"]) {
    customerStatuses.insert(row["status"].get<std::string>());
  }
  EXPECT_EQ(customerStatuses,
            (std::set<std::string>{"DRAFT", "SENT", "ACCEPTED", "DECLINED", "SUPERSEDED", "CANCELLED"}));
}

}  // namespace
