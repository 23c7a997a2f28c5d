#include <gtest/gtest.h>

#include "holder_test_support.h"
#include "kestrova/services/providers/events_providers.h"

namespace {

using brenk::Json;
using kestrova::PaginatedEventsResult;
using testsupport::waitUntil;

class EventsProvidersTest : public testsupport::HolderTest {
 protected:
  // The role record is what ties the property to its user, so `user` has to equal the id given to
  // addAccount.
  void property(const std::string& id, const std::string& user = "u-ann") {
    standin().store().put("properties", id, Json{{"id", id}, {"address", "1 " + id + " St"}});
    standin().store().put("property-user-roles", "r-" + id,
                          Json{{"id", "r-" + id}, {"user", {{"id", user}}}, {"role", "OWNER"},
                               {"userRoleType", "PROPERTY"}, {"property", {{"id", id}}}});
  }
  // Event `i` of the property, created on day i of 2026 (none when `dated` is false).
  void event(const std::string& propertyId, int i, bool dated = true) {
    const std::string id = "e" + std::to_string(i);
    Json doc{{"id", id}, {"name", "Claim " + std::to_string(i)}, {"property", {{"id", propertyId}}}};
    if (dated) {
      // Months are counted as 28 days so that each date is valid, and a higher `i` is later. For i
      // = 40 the month is 1 + 40 / 28 = 2 and the day 1 + 40 % 28 = 13, giving 2026-02-13. This
      // holds up to i = 335, which is 28 December.
      doc["createdAt"] = QStringLiteral("2026-%1-%2T00:00:00Z")
                             .arg(1 + i / 28, 2, 10, QLatin1Char('0'))
                             .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                             .toStdString();
    }
    standin().store().put("events", id, doc);
  }
  // The value is dereferenced unchecked, so the holder must have loaded successfully before this
  // is called.
  PaginatedEventsResult page() { return *container().read(kestrova::paginatedEventsProvider).valueOrNull(); }
};

TEST_F(EventsProvidersTest, GathersEveryPropertysEventsNewestFirstAndPagesThemOnTheDevice) {
  addAccount(kAnn, "u-ann");
  property("p1");
  property("p2");
  // Odd events go to p1 (20 of them) and even ones to p2 (21), so a newest-first order can only
  // come from merging both replies.
  for (int i = 0; i < 41; ++i) event(i % 2 ? "p1" : "p2", i);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::paginatedEventsProvider);
  run(holders.future(kestrova::paginatedEventsProvider));
  struct Expected {
    int shown;
    bool hasMore;
    qint64 total;
    const char* first;
  };
  // The totals fit a count of the events up to the end of the page, plus one while more remain: 20
  // + 1 = 21, then 40 + 1 = 41. The last page holds the single event left over, 40 + 1 = 41, with
  // nothing after it.
  const Expected expected[] = {{20, true, 21, "e40"}, {20, true, 41, "e20"}, {1, false, 41, "e0"}};
  for (int n = 0; n < 3; ++n) {
    // Page 0 comes from the first load, so only the later rounds move forward.
    if (n > 0) run(holders.notifier(kestrova::paginatedEventsProvider).loadNextPage());
    EXPECT_EQ(page().pagination.currentPage, n);
    EXPECT_EQ(page().events.size(), expected[n].shown);
    EXPECT_EQ(page().pagination.hasMore, expected[n].hasMore);
    EXPECT_EQ(page().pagination.totalItems, expected[n].total);
    EXPECT_EQ(page().events.front()->id, QString::fromLatin1(expected[n].first));
  }
  // One request for the properties and one per property, once.
  EXPECT_EQ(sent("GET", "/go-api/properties"), 1u);
  EXPECT_EQ(sent("GET", "/go-api/properties/p1/events"), 1u);
  EXPECT_EQ(sent("GET", "/go-api/properties/p2/events"), 1u);
  run(holders.notifier(kestrova::paginatedEventsProvider).loadPreviousPage());
  EXPECT_EQ(page().pagination.currentPage, 1);
  // The full list is read from what was already gathered, which the unchanged request count below
  // confirms.
  EXPECT_EQ(run(holders.future(kestrova::eventsProvider)).size(), 41);
  EXPECT_EQ(sent("GET", "/go-api/properties/p1/events"), 1u);
}

TEST_F(EventsProvidersTest, RefreshGathersAgain) {
  addAccount(kAnn, "u-ann");
  property("p1");
  event("p1", 1);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::paginatedEventsProvider);
  EXPECT_EQ(run(holders.future(kestrova::paginatedEventsProvider)).events.size(), 1);
  // This event is stored after the first load, so it can only appear if refresh asks the service
  // again.
  event("p1", 2, false);
  run(holders.notifier(kestrova::paginatedEventsProvider).refresh());
  ASSERT_EQ(page().events.size(), 2);
  EXPECT_EQ(page().events.back()->id, QStringLiteral("e2"));  // undated events come last
  EXPECT_EQ(sent("GET", "/go-api/properties/p1/events"), 2u);
}

TEST_F(EventsProvidersTest, OneBadPropertyFailsTheWholeList) {
  addAccount(kAnn, "u-ann");
  property("p1");
  property("p2");
  event("p1", 1);
  // The reply succeeds by status but has text where the list belongs, so the failure arises while
  // reading it. The good event of p1 is not shown as a partial list.
  standin().overrideRoute("GET", "/go-api/properties/p2/events",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 200;
                            res.set_content(R"({"events": "x"})", "application/json");
                          });
  signIn(kAnn);
  const auto all = settled(kestrova::allEventsControllerProvider);
  ASSERT_TRUE(all.hasError());
  EXPECT_TRUE(all.errorText().startsWith(QStringLiteral("Exception: Failed to load all events: TypeError")))
      << all.errorText().toStdString();
  EXPECT_TRUE(settled(kestrova::paginatedEventsProvider).hasError());
}

TEST_F(EventsProvidersTest, NoPropertiesGiveAnEmptyFirstPage) {
  addAccount(kAnn, "u-ann");
  signIn(kAnn);
  // With no properties the gathering ends after the one property request, and an empty page counts
  // as a value, not an error.
  const auto first = settled(kestrova::paginatedEventsProvider);
  ASSERT_FALSE(first.hasError()) << first.errorText().toStdString();
  EXPECT_TRUE(first.valueOrNull()->events.isEmpty());
  EXPECT_FALSE(first.valueOrNull()->pagination.hasMore);
  EXPECT_EQ(first.valueOrNull()->pagination.totalItems, 0);
  EXPECT_EQ(sent("GET", "/go-api/properties"), 1u);
}

TEST_F(EventsProvidersTest, SignedOutTheListIsEmptyAndItsViewsFail) {
  brenk::ProviderContainer& holders = container();
  // With nobody signed in the gathering holder answers an empty list without a request, while the
  // two views built on it report an error instead of showing that list.
  EXPECT_TRUE(run(holders.future(kestrova::allEventsControllerProvider)).isEmpty());
  EXPECT_EQ(settled(kestrova::eventsProvider).errorText(), QStringLiteral("Exception: User not authenticated"));
  EXPECT_EQ(settled(kestrova::paginatedEventsProvider).errorText(), QStringLiteral("Exception: User not authenticated"));
  EXPECT_EQ(sent("GET", "/go-api/properties"), 0u);
}

}  // namespace
