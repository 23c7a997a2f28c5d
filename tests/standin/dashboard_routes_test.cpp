/*
 * Compares the month-by-month dashboard figures answered over HTTP with a second count, made by
 * scanning the same store for the demo account. The set-up seeds the demo data, looks up the demo
 * account's id and signs a token for it, so a request and a scan speak of one account. Tests then
 * write records straight into the store and ask again. Month texts from the shared helper date
 * those records, which puts each of them in this month or the last.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/http_probe.h"
#include "tests/standin/scanned_dashboard_stats.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace {

using standin::Json;

class DashboardStatsTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::seedDemoData(standin());
    // The look-up has to follow the seeding: front() on an empty result would be undefined
    // behaviour.
    demo_ = standin().store().findBy("users", "email", standin().options().demoEmail).front()["id"];
    token_ = signedToken(3600, demoSubject()).toUtf8();
    const standin_test::StatsMonths months = standin_test::statsMonths();
    thisMonth_ = months.thisMonth;
    lastMonth_ = months.lastMonth;
  }

  Json stats() {
    // Nothing is kept between calls, so a record put between two calls can show in the second. The
    // status check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    const auto reply = testsupport::httpProbe("GET", url(QStringLiteral("/go-api/dashboard/stats")), {},
                                              {qMakePair(QByteArray("Authorization"), "Bearer " + token_)});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return Json::parse(reply.body.toStdString());
  }

  Json scannedStats() { return standin_test::scannedDashboardStats(standin().store(), demo_); }

  // An assessment the demo account owns.
  std::string demoAssessment() {
    // The first OWNER role in the store's order decides. With none, the empty text comes back,
    // which the caller must check before using it as an id.
    for (const Json& role : standin().store().list("assessment-user-roles")) {
      if (standin::routes::refId(role, "user") == demo_ && role.value("role", "") == "OWNER") {
        return standin::routes::refId(role, "assessment");
      }
    }
    return {};
  }

  // The document is taken by value so the id can be written into it, keeping its "id" field equal
  // to the key it is stored under.
  void put(const char* collection, const std::string& id, Json doc) {
    doc["id"] = id;
    standin().store().put(collection, id, doc);
  }

  std::string demo_;
  QByteArray token_;
  std::string thisMonth_;
  std::string lastMonth_;
};

}  // namespace

TEST_F(DashboardStatsTest, TheDemoFiguresAreThoseOfAScanOfEveryReadableRecord) {
  const Json expected = scannedStats();
  // The demo data is made now: each figure of this month counts something.
  for (const char* key : {"assessmentsThisMonth", "lineItemsThisMonth", "filesImagesThisMonth"}) {
    EXPECT_GT(expected[key].get<int>(), 0) << key;
  }
  EXPECT_EQ(stats(), expected);
}

TEST_F(DashboardStatsTest, AnotherAccountsRecordsDoNotCountAndTheCallersOwnDoByMonth) {
  const Json before = stats();
  // Days 02 and 20 exist in every month, so both stamps are real dates whatever month the test
  // runs in.
  const std::string now = thisMonth_ + "-02T10:00:00.000Z";
  const std::string lastMonth = lastMonth_ + "-20T10:00:00.000Z";

  // Someone outside the demo's companies, with an assessment and its records of this month.
  put("users", "stats-stranger", Json{{"email", "stranger@example.test"}});
  put("assessments", "stats-strangers", Json{{"name", "Not yours"}, {"createdAt", now}});
  put("assessment-user-roles", "stats-strangers-owner",
      Json{{"user", {{"id", "stats-stranger"}}}, {"assessment", {{"id", "stats-strangers"}}}, {"role", "OWNER"}});
  const Json theirs{{"id", "stats-strangers"}};
  put("line-items", "stats-their-item", Json{{"assessment", theirs}, {"createdAt", now}});
  // No assessment "stats-gone" is ever put, so this item can be traced to its owner only through
  // its parent item.
  put("line-items", "stats-their-sub-item",
      Json{{"assessment", {{"id", "stats-gone"}}}, {"parentLineItem", {{"id", "stats-their-item"}}}, {"createdAt", now}});
  put("assessment-images", "stats-their-photo", Json{{"assessment", theirs}, {"createdAt", now}});
  put("assessment-files", "stats-their-file", Json{{"assessment", theirs}, {"createdAt", lastMonth}});
  put("assessment-files", "stats-their-library-file",
      Json{{"userRoles", Json::array({Json{{"user", {{"id", "stats-stranger"}}}, {"role", "OWNER"}}})}, {"createdAt", now}});
  put("usages", "stats-their-call", Json{{"userId", "stats-stranger"}, {"createdAt", now}});
  // Comparing with the earlier answer matters as well as the scan: if route and scan both counted
  // the stranger's records, they would still agree with each other.
  EXPECT_EQ(stats(), before);
  EXPECT_EQ(stats(), scannedStats());

  // The caller's own: on one of the demo's assessments, under one of its items (through an
  // assessment that is gone), in its own library, and its own assistant call.
  const std::string own = demoAssessment();
  ASSERT_FALSE(own.empty());
  put("line-items", "stats-own-item", Json{{"assessment", {{"id", own}}}, {"createdAt", now}});
  // The parent is dated this month and the sub-item last month, so the sub-item has to be counted
  // by its own date.
  put("line-items", "stats-own-sub-item",
      Json{{"assessment", {{"id", "stats-gone"}}}, {"parentLineItem", {{"id", "stats-own-item"}}}, {"createdAt", lastMonth}});
  put("assessment-images", "stats-own-photo", Json{{"assessment", {{"id", own}}}, {"createdAt", lastMonth}});
  put("assessment-files", "stats-own-library-file",
      Json{{"userRoles", Json::array({Json{{"user", {{"id", demo_}}}, {"role", "OWNER"}}})}, {"createdAt", now}});
  put("usages", "stats-own-call", Json{{"userId", demo_}, {"createdAt", now}});
  // Starting from the earlier answer also pins the figures not raised here. The item and the
  // library file add one to this month, the sub-item and the photo one to last month, and the call
  // one to this month.
  Json expected = before;
  expected["lineItemsThisMonth"] = before["lineItemsThisMonth"].get<int>() + 1;
  expected["lineItemsLastMonth"] = before["lineItemsLastMonth"].get<int>() + 1;
  expected["filesImagesThisMonth"] = before["filesImagesThisMonth"].get<int>() + 1;
  expected["filesImagesLastMonth"] = before["filesImagesLastMonth"].get<int>() + 1;
  expected["aiCallsThisMonth"] = before["aiCallsThisMonth"].get<int>() + 1;
  EXPECT_EQ(stats(), expected);
  EXPECT_EQ(stats(), scannedStats());
}
