#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

using standin::Json;

namespace {

class StandinLineItemTree : public testsupport::StandinTest {
 protected:
  Json get(const std::string& path, const std::string& subject = "user-1") {
    const auto reply = testsupport::httpProbe(
        "GET", url(QString::fromStdString(path)), {},
        {{"Authorization", "Bearer " + signedToken(3600, subject).toUtf8()}});
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body.toStdString();
    return Json::parse(reply.body.toStdString(), nullptr, false);
  }
  void put(const std::string& id, Json fields) {
    fields["id"] = id;
    if (!fields.contains("assessment")) fields["assessment"] = Json{{"id", "a1"}};
    standin().store().put("line-items", id, fields);
  }
  static Json under(const char* parent) { return Json{{"id", parent}}; }
};

// Every item below the root counts once: a group as the sum of its children (nested groups too),
// whatever figures the group stores itself.
TEST_F(StandinLineItemTree, TheTotalsCountEveryItemBelowTheRootOnce) {
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
  put("roof", {{"name", "Roof"}, {"lineItemType", "GROUP"}, {"costBeforeMargin", 999.0}, {"cost", 999.0}});
  put("tiles", {{"name", "Tiles"}, {"parentLineItem", under("roof")}, {"costBeforeMargin", 1000.0}, {"cost", 1250.0}});
  put("gutters", {{"name", "Gutters"}, {"lineItemType", "GROUP"}, {"parentLineItem", under("roof")}});
  put("gutter", {{"name", "Gutter"}, {"parentLineItem", under("gutters")}, {"costBeforeMargin", 300.0}, {"cost", 360.0}});
  put("labour", {{"name", "Labour"}, {"parentLineItem", under("gutters")}, {"costBeforeMargin", 200.0}, {"cost", 200.0}});
  put("skip", {{"name", "Skip bin"}, {"costBeforeMargin", 87.0}, {"cost", 87.0}});
  put("note", {{"name", "Unpriced"}});
  put("empty", {{"name", "Empty group"}, {"lineItemType", "GROUP"}});
  // An item whose parent is not among the assessment's counts as a top-level one.
  put("stray", {{"name", "Stray"}, {"parentLineItem", under("gone")}, {"costBeforeMargin", 0.5}, {"cost", 0.5}});

  const Json tree = get("/go-api/assessments/a1/line-items-tree");
  EXPECT_DOUBLE_EQ(tree["totalCostBeforeMargin"].get<double>(), 1000.0 + 300.0 + 200.0 + 87.0 + 0.5);
  EXPECT_DOUBLE_EQ(tree["totalCost"].get<double>(), 1250.0 + 360.0 + 200.0 + 87.0 + 0.5);
  EXPECT_EQ(tree["totalCount"], 9);
  const Json fingerprint = get("/go-api/assessments/a1/line-items-fingerprint");
  EXPECT_DOUBLE_EQ(fingerprint["totalCost"].get<double>(), tree["totalCost"].get<double>());
}

// The demo tender's figures are those of its priced items, each counted once.
TEST_F(StandinLineItemTree, TheDemoTenderTotalsAreThoseOfItsPricedItems) {
  standin::seedDemoData(standin());
  auto items = standin::routes::referring(standin().store(), "line-items", "assessment", "demo-tender");
  std::set<std::string> parents;
  for (const Json& item : items) parents.insert(standin::routes::refId(item, "parentLineItem"));
  double before = 0, cost = 0;
  for (const Json& item : items) {
    if (parents.count(item["id"].get<std::string>())) continue;  // a group: its children count
    before += item.value("costBeforeMargin", 0.0);
    cost += item.value("cost", 0.0);
  }
  ASSERT_GT(before, 0.0);
  const Json tree = get("/go-api/assessments/demo-tender/line-items-tree", demoSubject());
  EXPECT_DOUBLE_EQ(tree["totalCostBeforeMargin"].get<double>(), before);
  EXPECT_DOUBLE_EQ(tree["totalCost"].get<double>(), cost);
}

}  // namespace
