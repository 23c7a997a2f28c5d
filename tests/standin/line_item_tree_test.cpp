#include <gtest/gtest.h>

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

// The cost before margin counts every item below the root once, the children of groups (nested
// groups too) included; the total is that of the top-level items.
TEST_F(StandinLineItemTree, TheBeforeMarginFigureCountsEveryItemBelowTheRoot) {
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
  put("roof", {{"name", "Roof"}, {"lineItemType", "GROUP"}, {"cost", 1810.0}});
  put("tiles", {{"name", "Tiles"}, {"parentLineItem", under("roof")}, {"costBeforeMargin", 1000.0}, {"cost", 1250.0}});
  put("gutters", {{"name", "Gutters"}, {"lineItemType", "GROUP"}, {"parentLineItem", under("roof")}});
  put("gutter", {{"name", "Gutter"}, {"parentLineItem", under("gutters")}, {"costBeforeMargin", 300.0}, {"cost", 360.0}});
  put("labour", {{"name", "Labour"}, {"parentLineItem", under("gutters")}, {"costBeforeMargin", 200.0}, {"cost", 200.0}});
  put("skip", {{"name", "Skip bin"}, {"costBeforeMargin", 87.0}, {"cost", 87.0}});
  put("note", {{"name", "Unpriced"}});
  put("empty", {{"name", "Empty group"}, {"lineItemType", "GROUP"}});
  standin().store().put("line-items", "elsewhere",
                        Json{{"id", "elsewhere"}, {"assessment", {{"id", "a2"}}}, {"costBeforeMargin", 5000.0}});

  const Json tree = get("/go-api/assessments/a1/line-items-tree");
  EXPECT_DOUBLE_EQ(tree["totalCostBeforeMargin"].get<double>(), 1587.0);
  EXPECT_DOUBLE_EQ(tree["totalCost"].get<double>(), 1810.0 + 87.0);
  EXPECT_EQ(tree["totalCount"], 8);
}

// The demo tender's before-margin figure is that of all its items, groups' children included.
TEST_F(StandinLineItemTree, TheDemoTendersBeforeMarginFigureCountsItsGroupsChildren) {
  standin::seedDemoData(standin());
  double before = 0;
  int nested = 0;
  for (const Json& item : standin::routes::referring(standin().store(), "line-items", "assessment", "demo-tender")) {
    before += item.value("costBeforeMargin", 0.0);
    nested += standin::routes::refId(item, "parentLineItem").empty() ? 0 : 1;
  }
  ASSERT_GT(nested, 0);
  const Json tree = get("/go-api/assessments/demo-tender/line-items-tree", demoSubject());
  EXPECT_DOUBLE_EQ(tree["totalCostBeforeMargin"].get<double>(), before);
  EXPECT_GT(before, 6800.0);  // more than its top-level items alone
}

}  // namespace
