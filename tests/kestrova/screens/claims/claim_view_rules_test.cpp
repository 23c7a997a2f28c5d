/*
 * Checks the plain functions that decide which claims are listed and how their values are worded,
 * using events built in memory without a window or server. The event helper makes records with
 * chosen gaps, and the tests feed them to the status, search and display functions to see both
 * matches and fallbacks. The remaining tests cover the page summary, the photo grid's arithmetic
 * and the grouping of extracted details.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/property.h"
#include "kestrova/screens/claims/claim_view_rules.h"

using namespace kestrova;
using brenk::Json;
using brenk::ProcessingStatus;

namespace {

// Leaving out the address leaves the event without a property at all, so those events exercise the
// path where the property is null, not just an empty address.
std::shared_ptr<brenk::Event> event(const char* id, std::optional<ProcessingStatus> status,
                                    std::optional<QString> address = std::nullopt,
                                    std::optional<QString> number = std::nullopt,
                                    std::optional<QString> name = std::nullopt) {
  auto e = std::make_shared<brenk::Event>(QString::fromLatin1(id));
  e->status = status;
  if (address) {
    e->property = std::make_shared<brenk::Property>(QStringLiteral("p"));
    e->property->address = address;
  }
  e->claimNumber = number;
  e->name = name;
  return e;
}

}  // namespace

// The groups overlap: each pending or in-progress status is also open, while errored is open but
// neither of those. An event without a status matches "all" and no other option.
TEST(ClaimViewRules, StatusOptionsSelectTheirStatusGroups) {
  using S = ProcessingStatus;
  struct Case {
    std::optional<S> status;
    bool open, closed, pending, inProgress;
  };
  const Case cases[] = {
      {S::inProgress, true, false, false, true},  {S::notStarted, true, false, true, false},
      {S::draft, true, false, true, false},       {S::underReview, true, false, true, false},
      {S::submitted, true, false, true, false},   {S::errored, true, false, false, false},
      {S::succeeded, false, true, false, false},  {S::approved, false, true, false, false},
      {S::cancelled, false, true, false, false},  {S::archived, false, true, false, false},
      {std::nullopt, false, false, false, false},
  };
  for (const Case& c : cases) {
    const auto e = event("e", c.status);
    // An event without a status needs its own label, as reading the empty optional would be
    // undefined behaviour.
    const std::string label = c.status ? brenk::toWire(*c.status).toStdString() : "<none>";
    EXPECT_TRUE(claims::statusMatches(*e, QStringLiteral("all"))) << label;
    EXPECT_EQ(claims::statusMatches(*e, QStringLiteral("open")), c.open) << label;
    EXPECT_EQ(claims::statusMatches(*e, QStringLiteral("closed")), c.closed) << label;
    EXPECT_EQ(claims::statusMatches(*e, QStringLiteral("pending")), c.pending) << label;
    EXPECT_EQ(claims::statusMatches(*e, QStringLiteral("in_progress")), c.inProgress) << label;
  }
}

TEST(ClaimViewRules, SearchLooksAtAddressNumberAndNameOnly) {
  auto withDetails = event("e4", ProcessingStatus::draft);
  withDetails->extractedDetails = QStringLiteral(R"({"address": "9 Hidden Way"})");
  const QList<std::shared_ptr<brenk::Event>> page = {
      event("e1", ProcessingStatus::inProgress, QStringLiteral("12 Harbour Street"), QStringLiteral("CLM-1")),
      event("e2", ProcessingStatus::succeeded, std::nullopt, QStringLiteral("CLM-2"), QStringLiteral("Hail Storm")),
      event("e3", std::nullopt, QStringLiteral("Unit 5, Quay Street"), std::nullopt, QStringLiteral("Flood")),
      withDetails,
  };
  // Joining the ids into one string lets a single comparison check both which events remain and
  // their order.
  const auto ids = [&](const QString& search, const QString& status) {
    QStringList out;
    for (const auto& e : claims::filterEvents(page, search, status)) out << e->id;
    return out.join(QLatin1Char(','));
  };
  EXPECT_EQ(ids(QString(), QStringLiteral("all")), QStringLiteral("e1,e2,e3,e4"));
  EXPECT_EQ(ids(QStringLiteral("harbour"), QStringLiteral("all")), QStringLiteral("e1"));
  EXPECT_EQ(ids(QStringLiteral("clm-"), QStringLiteral("all")), QStringLiteral("e1,e2"));
  EXPECT_EQ(ids(QStringLiteral("STORM"), QStringLiteral("all")), QStringLiteral("e2"));
  // A single space is searched for as it stands, not trimmed to an empty search. It is found in
  // the address of e1 and e3 and in the name of e2, while e4 has none of the three searched values
  // and drops out.
  EXPECT_EQ(ids(QStringLiteral(" "), QStringLiteral("all")), QStringLiteral("e1,e2,e3"));
  EXPECT_EQ(ids(QStringLiteral("hidden"), QStringLiteral("all")), QString());
  // Search and status must both hold: "street" finds e1 and e3, but one is in progress and the
  // other has no status, so neither is closed.
  EXPECT_EQ(ids(QStringLiteral("street"), QStringLiteral("closed")), QString());
  EXPECT_EQ(ids(QString(), QStringLiteral("pending")), QStringLiteral("e4"));
  // The shown address falls back to the extracted details, the number to the id.
  EXPECT_EQ(claims::displayAddress(*withDetails), QStringLiteral("9 Hidden Way"));
  EXPECT_EQ(claims::displayClaimNumber(*withDetails), QStringLiteral("e4"));
  EXPECT_EQ(claims::displayAddress(*page[1]), QStringLiteral("No address"));
  EXPECT_EQ(claims::displayDate(*page[1]), QStringLiteral("Not set"));
  EXPECT_EQ(claims::displayStatus(*page[2]), QStringLiteral("Unknown"));
}

TEST(ClaimViewRules, PageSummaryAndPhotoGrid) {
  EXPECT_EQ(claims::pageSummary(0, 3, 21), QStringLiteral("Showing 1-3 of 21+ claims"));
  // The first argument is a zero-based page of 20 rows: page 2 starts at 2 * 20 + 1 = 41, and 7
  // rows end at 47.
  EXPECT_EQ(claims::pageSummary(2, 7, 47), QStringLiteral("Showing 41-47 of 47+ claims"));
  // Tile widths are what remains after the gaps, shared by the columns. At 1000 pixels, 5 columns
  // have 4 gaps of 12, so (1000 - 48) / 5 = 190.4; the narrow layout uses gaps of 8, so 3 columns
  // in 400 pixels lose 16.
  const struct {
    double width;
    bool narrow;
    int columns;
    double tile;
  } grids[] = {{1000, false, 5, 190.4}, {400, false, 3, (400 - 24) / 3.0}, {1300, false, 6, (1300 - 60) / 6.0},
               {400, true, 3, (400 - 16) / 3.0}};
  for (const auto& g : grids) {
    const auto grid = claims::photoGrid(g.width, g.narrow);
    EXPECT_EQ(grid.columns, g.columns) << g.width;
    EXPECT_DOUBLE_EQ(grid.tileWidth, g.tile) << g.width;
  }
}

TEST(ClaimViewRules, ExtractedDetailsAreGroupedAndLabelled) {
  // Empty strings and nulls yield no row, and a group without rows is left out, which is why three
  // groups remain. A string of spaces is not empty and keeps its row.
  const auto groups = claims::extractedDetailGroups(Json::parse(
      R"({"weather": "Rain", "claimType": "", "foo_bar": 3, "policyNumber": null, "yearBuilt": 1985,
          "squareMeter": 120.50, "roomHeight": 120.0, "flags": [true, "x"], "nested": {"a": 1}, "spaces": "  "})"));
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].title, QStringLiteral("INCIDENT"));
  ASSERT_EQ(groups[0].rows.size(), 1);
  EXPECT_EQ(groups[0].rows[0].label, QStringLiteral("Weather"));
  EXPECT_EQ(groups[0].rows[0].value, QStringLiteral("Rain"));
  EXPECT_EQ(groups[1].title, QStringLiteral("PROPERTY"));
  ASSERT_EQ(groups[1].rows.size(), 3);
  EXPECT_EQ(groups[1].rows[0].label, QStringLiteral("Year Built"));
  // Numbers are printed from their parsed value, so 120.50 loses its last zero, while 120.0 keeps
  // one decimal and does not turn into 120.
  EXPECT_EQ(groups[1].rows[1].value, QStringLiteral("120.5"));
  EXPECT_EQ(groups[1].rows[2].value, QStringLiteral("120.0"));
  EXPECT_EQ(groups[2].title, QStringLiteral("OTHER"));
  ASSERT_EQ(groups[2].rows.size(), 4);
  // Words are split at capital letters, not at underscores, so foo_bar just gets a capital first
  // letter while propertyOwnerName becomes three words.
  EXPECT_EQ(groups[2].rows[0].label, QStringLiteral("Foo_bar"));
  EXPECT_EQ(groups[2].rows[0].value, QStringLiteral("3"));
  EXPECT_EQ(groups[2].rows[1].value, QStringLiteral("[true, x]"));
  EXPECT_EQ(groups[2].rows[2].value, QStringLiteral("{a: 1}"));
  EXPECT_EQ(groups[2].rows[3].value, QStringLiteral("  "));
  // Input that is not an object gives an empty list, the same as an object without entries.
  EXPECT_TRUE(claims::extractedDetailGroups(Json::array({1})).isEmpty());
  EXPECT_TRUE(claims::extractedDetailGroups(Json::object()).isEmpty());
  EXPECT_EQ(claims::formatDetailKey(QStringLiteral("propertyOwnerName")), QStringLiteral("Property Owner Name"));
  EXPECT_EQ(claims::statusBadgeText(ProcessingStatus::underReview), QStringLiteral("Under Review"));
}
