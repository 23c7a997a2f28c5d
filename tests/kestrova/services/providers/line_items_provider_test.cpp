/*
 * Covers the line item tree of an assessment, the small fingerprint used to compare two states of
 * it, and the calls that announce a change. The first cases parse replies directly, without a
 * service. The fixture's cases seed one assessment with a parent and a child item, sign in, and
 * count requests to see when a tree is really loaded. A tree is shared while watched and dropped
 * afterwards, a fingerprint is fetched on each call, and a change notice raises a counter at once
 * and loads the tree later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "holder_test_support.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/line_items_provider.h"

namespace {

using brenk::Json;
using kestrova::LineItemsFingerprint;
using kestrova::LineItemsGroupedData;
using testsupport::nextTurn;
using testsupport::waitUntil;

class LineItemsProviderTest : public testsupport::HolderTest {
 protected:
  // The figures are chosen to tell the totals apart. li-1 costs 130.0 with margin and 100.0
  // without, and its child li-2 costs 20.0. The totals checked below, 100.0 and 130.0, therefore
  // show that the child's cost is not added to its parent's.
  void seedScope() {
    addAccount(kAnn, "u-ann");
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Roof"}});
    standin().store().put("line-items", "li-1",
                          Json{{"id", "li-1"}, {"assessment", {{"id", "a1"}}}, {"name", "Strip tiles"},
                               {"quantity", 2}, {"unitPrice", 50}, {"cost", 130.0}, {"costBeforeMargin", 100.0}});
    standin().store().put("line-items", "li-2",
                          Json{{"id", "li-2"}, {"assessment", {{"id", "a1"}}}, {"name", "Replace batten"},
                               {"parentLineItem", {{"id", "li-1"}}}, {"cost", 20.0}});
    signIn(kAnn);
  }
};

TEST(LineItemsGroupedDataTest, ReadsTreeReplies) {
  // The reply has no totalCount, so the number of items stands for it, and a missing cost reads as
  // 0.0.
  const auto two = LineItemsGroupedData::fromTreeApiResponse(
      Json::parse(R"({"allItems": [{"id": "a"}, {"id": "b"}]})"));
  ASSERT_EQ(two.allItems.size(), 2);
  EXPECT_EQ(two.allItems[1]->id, QStringLiteral("b"));
  EXPECT_EQ(two.totalCount, 2);
  EXPECT_EQ(two.totalCostBeforeMargin, 0.0);

  // A totalCount that is present wins over the length of the list, here empty, and its fraction is
  // cut: 7.9 gives 7.
  const auto truncated = LineItemsGroupedData::fromTreeApiResponse(Json::parse(R"({"allItems": [], "totalCount": 7.9})"));
  EXPECT_EQ(truncated.totalCount, 7);
  EXPECT_TRUE(truncated.allItems.isEmpty());

  // Each reply has one value of the wrong type, at the top level, in a list or inside a group. All
  // of them must be refused, not skipped or converted.
  for (const char* bad : {R"({"allItems": [1]})", R"({"allItems": {}})", R"({"headerGroups": [{"items": [2]}]})",
                          R"({"headerGroups": [{"headerPath": 3}]})", R"({"totalCost": "12"})"}) {
    EXPECT_THROW(LineItemsGroupedData::fromTreeApiResponse(Json::parse(bad)), brenk::TypeError) << bad;
  }
}

TEST(LineItemsFingerprintTest, EqualityIsByCountAndNumericTotal) {
  const auto fp = [](const char* text) { return LineItemsFingerprint::fromJson(Json::parse(text)); };
  EXPECT_EQ(fp(R"({"count": 3, "totalCost": 120.5})"), fp(R"({"count": 3, "totalCost": 120.50})"));
  // The texts differ (3 and 3.0, 120.5 and 120.50) but the numbers do not. Equal fingerprints have
  // to hash alike, or a hash container could hold both.
  EXPECT_EQ(qHash(fp(R"({"count": 3, "totalCost": 120.5})")), qHash(fp(R"({"count": 3.0, "totalCost": 120.50})")));
  EXPECT_NE(fp(R"({"count": 3, "totalCost": 120.5})"), fp(R"({"count": 4, "totalCost": 120.5})"));
  EXPECT_EQ(fp("{}").count, 0);
  EXPECT_EQ(fp("{}").totalCost, 0.0);
  // NaN is not equal to itself, so comparing the totals alone would make `odd` differ from itself.
  // An object equals itself by identity, while its copy is compared by value and differs.
  LineItemsFingerprint odd{1, std::numeric_limits<double>::quiet_NaN()};
  LineItemsFingerprint other = odd;
  EXPECT_TRUE(odd == odd);
  EXPECT_FALSE(odd == other);
}

TEST_F(LineItemsProviderTest, MemberLoadsTheTreeOncePerAssessmentAndDropsWhenUnwatched) {
  seedScope();
  brenk::ProviderContainer& holders = container();
  {
    // Both subscriptions end with this block, which leaves the tree unwatched before the turn
    // below. While they last they share one load, hence the single request.
    auto first = holders.subscribe(kestrova::assessmentLineItemsProvider(QStringLiteral("a1")));
    auto second = holders.subscribe(kestrova::assessmentLineItemsProvider(QStringLiteral("a1")));
    const LineItemsGroupedData data = run(holders.future(kestrova::assessmentLineItemsProvider(QStringLiteral("a1"))));
    ASSERT_EQ(data.allItems.size(), 2);
    EXPECT_EQ(data.totalCount, 2);
    EXPECT_EQ(data.totalCostBeforeMargin, 100.0);
    // The items arrive linked both ways: the child points to its parent, and the parent lists the
    // child. The checks rely on the parent coming first.
    ASSERT_NE(data.allItems[1]->parentLineItem, nullptr);
    EXPECT_EQ(data.allItems[1]->parentLineItem->id, QStringLiteral("li-1"));
    ASSERT_EQ(data.allItems[0]->childLineItems.size(), 1);
    EXPECT_EQ(sent("GET", "/go-api/assessments/a1/line-items-tree"), 1u);
    EXPECT_EQ(kestrova::assessmentLineItemsProvider(QStringLiteral("a1")).name(),
              QStringLiteral("assessmentLineItemsProvider(a1)"));
  }
  nextTurn();
  EXPECT_FALSE(holders.isAlive(kestrova::assessmentLineItemsProvider(QStringLiteral("a1"))));
  // The earlier tree is gone, so watching the same assessment again sends a second request.
  auto again = holders.subscribe(kestrova::assessmentLineItemsProvider(QStringLiteral("a1")));
  run(holders.future(kestrova::assessmentLineItemsProvider(QStringLiteral("a1"))));
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/line-items-tree"), 2u);
}

TEST_F(LineItemsProviderTest, FailuresBecomeTheMembersError) {
  seedScope();
  struct Case {
    int status;
    std::string body;
    const char* expected;
  };
  // These are three different ways to fail: a success status other than the expected one, whose
  // text ends with the status and the empty body; a 200 with a malformed list; and an error status
  // raised by the client.
  const Case cases[] = {
      {204, "", "Exception: Failed to fetch line items tree: 204 "},
      {200, R"({"allItems": [1]})", "TypeError: allItems: expected a Map entry, got int"},
      {404, R"({"message": "gone"})", "ApiError: "},
  };
  for (const Case& c : cases) {
    // The case is copied into the handler, which runs later, when the request arrives.
    standin().overrideRoute("GET", R"(/go-api/assessments/a1/line-items-tree)",
                            [c](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = c.status;
                              if (!c.body.empty()) res.set_content(c.body, "application/json");
                            });
    const auto value = settled(kestrova::assessmentLineItemsProvider(QStringLiteral("a1")));
    ASSERT_TRUE(value.hasError()) << c.status;
    EXPECT_TRUE(value.errorText().startsWith(QString::fromLatin1(c.expected)))
        << value.errorText().toStdString();
    // settled() has let go of its subscription by now. This turn drops the failed tree, so the
    // next case loads again instead of reading the old error.
    nextTurn();
  }
}

TEST_F(LineItemsProviderTest, FingerprintAsksEveryTime) {
  seedScope();
  // No holder keeps the fingerprint, so two calls with equal results still make two requests.
  const auto first = run(kestrova::fetchLineItemsFingerprint(container(), QStringLiteral("a1")));
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.totalCost, 130.0);
  EXPECT_EQ(first, run(kestrova::fetchLineItemsFingerprint(container(), QStringLiteral("a1"))));
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/line-items-fingerprint"), 2u);
  // A 202 is a success status as well, yet it is refused, with the status in the text.
  standin().overrideRoute("GET", R"(/go-api/assessments/a1/line-items-fingerprint)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) { res.status = 202; });
  EXPECT_EQ(failure(kestrova::fetchLineItemsFingerprint(container(), QStringLiteral("a1"))),
            QStringLiteral("Exception: Failed to fetch fingerprint: 202"));
}

TEST_F(LineItemsProviderTest, NotifyForAnUnwatchedAssessmentLoadsItsTreeAndRaisesTheCounter) {
  seedScope();
  brenk::ProviderContainer& holders = container();
  const int before = holders.read(kestrova::lineItemsVersionProvider);
  kestrova::notifyLineItemsChanged(holders, QStringLiteral("a1"));
  EXPECT_EQ(holders.read(kestrova::lineItemsVersionProvider), before + 1);  // at once
  // The load is started by the notice but finishes later, so the request is waited for, unlike the
  // counter. Nobody watches this tree, and it is loaded all the same.
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/a1/line-items-tree") == 1u; }));
  // The widget's notice acts the same way in both respects: one more on the counter and exactly
  // one more load.
  kestrova::notifyLineItemsChangedFromWidget(holders, QStringLiteral("a1"));
  EXPECT_EQ(holders.read(kestrova::lineItemsVersionProvider), before + 2);
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/a1/line-items-tree") == 2u; }));
  // What the calls left for the next turn runs, then a request of the same client is answered: a
  // further load either of them started would have reached the stand-in before it.
  nextTurn();
  run(kestrova::fetchLineItemsFingerprint(holders, QStringLiteral("a1")));
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1/line-items-tree"), 2u);
}

TEST(LineItemDisplayFlagsTest, StartWithTheirInitialValues) {
  // The flags are plain values, so a bare container without session or service is enough.
  brenk::ProviderContainer holders;
  EXPECT_FALSE(holders.read(kestrova::lineItemShowMarkupProvider));
  EXPECT_TRUE(holders.read(kestrova::lineItemShowPreMarginCostProvider));
  holders.set(kestrova::lineItemShowMarkupProvider, true);
  EXPECT_TRUE(holders.read(kestrova::lineItemShowMarkupProvider));
}

}  // namespace
