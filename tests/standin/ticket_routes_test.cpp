/*
 * Checks that tickets are seeded, listed, raised and commented on as expected, over HTTP and
 * against the demo data. Signing in comes first in each test, since it both seeds the store and
 * sets the token that the request helpers send. Most checks then list the tickets, pick the demo
 * bug by its name and look at its fields. After a change the list is fetched again, so that what
 * was stored is checked as well as what was answered.
 */
#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;

class StandinTicketRoutes : public testsupport::StandinTest {
 protected:
  // Seeds the demo data and signs in as the demo account.
  void signInAsDemo() {
    standin::seedDemoData(standin());
    const auto record = standin().identity().userRecord(standin().options().demoEmail);
    ASSERT_TRUE(record);
    // The token's subject is the "sub" of the demo identity, which is how the server ties requests
    // to that account.
    token_ = signedToken(3600, record->value("sub", std::string()));
  }
  QList<QPair<QByteArray, QByteArray>> bearer() const {
    return {{"Authorization", "Bearer " + token_.toUtf8()}, {"Content-Type", "application/json"}};
  }
  // A status other than 200 is recorded as a failure; a body that is not JSON then throws and ends
  // the test.
  Json ticketList() {
    const auto reply = testsupport::httpProbe("GET", url(QStringLiteral("/go-api/tickets")), {}, bearer());
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return Json::parse(reply.body.toStdString());
  }
  // Returns a pointer into the given list, or null when no ticket has the name. The list must
  // outlive the pointer.
  const Json* demoTicket(const Json& list, const std::string& name) {
    for (const Json& ticket : list["tickets"])
      if (ticket.value("name", std::string()) == name) return &ticket;
    return nullptr;
  }

  // Empty until signInAsDemo() has run.
  QString token_;
};

constexpr const char* kDemoBugName = "Photos upload twice on a slow connection";

TEST_F(StandinTicketRoutes, TheDemoTicketsSitInTheirGroupsWithTheirAuthorAndAssessmentInFull) {
  signInAsDemo();
  const Json list = ticketList();
  EXPECT_EQ(list["projectFound"], true);
  // A multiset keeps repeats, so equality means exactly four tickets, one in each status, whatever
  // their order.
  std::multiset<std::string> statuses;
  for (const Json& ticket : list["tickets"]) statuses.insert(ticket.value("status", std::string()));
  EXPECT_EQ(statuses, (std::multiset<std::string>{"NOT_STARTED", "IN_PROGRESS", "SUCCEEDED", "CANCELLED"}));

  const Json* bug = demoTicket(list, kDemoBugName);
  ASSERT_TRUE(bug);
  EXPECT_EQ((*bug)["lineItemType"], "BUG");
  EXPECT_EQ((*bug)["createdBy"]["firstName"], "Demo");
  EXPECT_EQ((*bug)["createdBy"]["lastName"], "Assessor");
  EXPECT_EQ((*bug)["relatedAssessment"]["id"], "demo-photos");
  EXPECT_TRUE((*bug)["relatedAssessment"].contains("name"));
  EXPECT_TRUE(bug->contains("timeEnd"));
  EXPECT_EQ((*bug)["messages"].size(), 1u);
  ASSERT_EQ((*bug)["attachments"].size(), 1u);
  // The attachment's bucket and key must lead to an object that is really stored.
  EXPECT_TRUE(standin().objects().get((*bug)["attachments"][0]["file"]["bucket"].get<std::string>(),
                                      (*bug)["attachments"][0]["file"]["key"].get<std::string>()));
  const std::string description = (*bug)["description"].get<std::string>();
  // A plain text search, so the line break, the marker and the order of the keys, severity before
  // reproSteps, all have to match.
  EXPECT_NE(description.find("\n<!-- vorta-meta\n{\"severity\":\"high\",\"reproSteps\":["), std::string::npos);
  EXPECT_EQ(standin::demoRouteParameters(standin().store())["/tickets/:ticketId"]["ticketId"], (*bug)["id"]);
}

TEST_F(StandinTicketRoutes, AnExistingDemoAccountGetsTheTicketsOnceItHasNone) {
  // A data folder from before the tickets: the account exists, it has no tickets.
  standin().store().put("users", "old-demo",
                        Json{{"id", "old-demo"}, {"email", standin().options().demoEmail}, {"firstName", "Demo"}});
  signInAsDemo();
  EXPECT_EQ(ticketList()["tickets"].size(), 4u);
  // The account now has its tickets, so seeding again must leave the four as they are.
  standin::seedDemoData(standin());
  EXPECT_EQ(ticketList()["tickets"].size(), 4u);
}

TEST_F(StandinTicketRoutes, ARaisedTicketIsOpen) {
  signInAsDemo();
  const auto created = testsupport::httpProbe("POST", url(QStringLiteral("/go-api/tickets")),
                                              R"({"name":"Crash","lineItemType":"BUG","relatedAssessment":{"id":"demo-photos"}})",
                                              bearer());
  // The request gives no status, no author and only the id of the assessment. The server fills in
  // NOT_STARTED, the caller's name and the assessment's name.
  ASSERT_EQ(created.status, 201) << created.body.toStdString();
  const Json ticket = Json::parse(created.body.toStdString());
  EXPECT_EQ(ticket["status"], "NOT_STARTED");
  EXPECT_EQ(ticket["createdBy"]["firstName"], "Demo");
  EXPECT_TRUE(ticket["relatedAssessment"].contains("name"));
}

TEST_F(StandinTicketRoutes, ACommentIsAppendedWithItsAuthorFromTheToken) {
  signInAsDemo();
  // The list is a temporary that lasts until the end of this statement, so the id is copied out of
  // it here.
  const std::string id = (*demoTicket(ticketList(), kDemoBugName))["id"].get<std::string>();
  const QString path = QStringLiteral("/go-api/pm/issues/%1/comments").arg(QString::fromStdString(id));
  const auto sent =
      testsupport::httpProbe("POST", url(path), R"({"content":"Looks fixed","sender":"Someone Else"})", bearer());
  ASSERT_EQ(sent.status, 201) << sent.body.toStdString();
  const Json message = Json::parse(sent.body.toStdString());
  EXPECT_EQ(message["content"], "Looks fixed");
  EXPECT_EQ(message["sender"], "Someone Else");  // a display name only
  EXPECT_TRUE(message.contains("id") && message.contains("createdAt"));
  const Json caller = standin().store().findBy("users", "email", standin().options().demoEmail).front();
  // The author is the token's account, even though the body names another sender.
  EXPECT_EQ(message["user"]["id"], caller["id"]);

  const Json stored = *demoTicket(ticketList(), kDemoBugName);
  ASSERT_EQ(stored["messages"].size(), 2u);
  // The seeded ticket has one message, so the new one must come second, at index 1.
  EXPECT_EQ(stored["messages"][1]["id"], message["id"]);

  // Content that is only blanks, is missing or is not a string is refused.
  for (const char* bad : {R"({"content":"   "})", R"({"sender":"x"})", R"({"content":5})"}) {
    EXPECT_EQ(testsupport::httpProbe("POST", url(path), bad, bearer()).status, 400) << bad;
  }
  EXPECT_EQ(testsupport::httpProbe("POST", url(QStringLiteral("/go-api/pm/issues/nope/comments")),
                                   R"({"content":"x"})", bearer())
                .status,
            404);
  // Sent without any headers, so the same valid body is turned away for want of a token.
  EXPECT_EQ(testsupport::httpProbe("POST", url(path), R"({"content":"x"})", {}).status, 401);
  // Still two messages: none of the refused posts was stored.
  EXPECT_EQ(demoTicket(ticketList(), kDemoBugName)->at("messages").size(), 2u);
}

}  // namespace
