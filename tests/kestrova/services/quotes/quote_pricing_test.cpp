/*
 * Checks the pricing rules of contractor quotes with direct calls on objects built in memory.
 * Scope items form a tree, and each contractor's quote lines point back into it by item id. Line
 * totals feed the sums over a group's leaves, and these feed the comparison table. Throughout, a
 * missing price is an empty optional and differs from a price of zero. Other tests pin the texts
 * for money, quantities, dates and the apply confirmation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "kestrova/services/quotes/quote_pricing.h"

using namespace kestrova::quotes;

namespace {

using brenk::ContractorQuote;
using brenk::ContractorQuoteStatus;
using brenk::LineItem;
using brenk::QuoteLine;

std::shared_ptr<LineItem> scopeItem(const QString& id, std::optional<double> quantity = std::nullopt,
                                    QList<std::shared_ptr<LineItem>> children = {}) {
  auto item = std::make_shared<LineItem>(id);
  item->name = id;
  item->quantity = quantity;
  item->childLineItems = std::move(children);
  return item;
}

// The line is tied to the scope item by sourceLineItemId; its own id plays no part in the match.
// Any price part may be left empty to exercise the fallbacks.
std::shared_ptr<QuoteLine> priced(const QString& item, std::optional<double> unit, std::optional<double> quantity,
                                  std::optional<double> total) {
  auto line = std::make_shared<QuoteLine>(QStringLiteral("line-") + item);
  line->sourceLineItemId = item;
  line->unitPrice = unit;
  line->quantity = quantity;
  line->totalPrice = total;
  return line;
}

std::shared_ptr<ContractorQuote> contractor(const QString& id, ContractorQuoteStatus status,
                                            QList<std::shared_ptr<QuoteLine>> lines = {}) {
  auto quote = std::make_shared<ContractorQuote>(id);
  // The id doubles as the contractor's name, so ids such as "Apex" turn up in the confirmation
  // texts.
  quote->contractorName = id;
  quote->status = status;
  quote->quoteLines = std::move(lines);
  return quote;
}

// Runs the body with the process's time zone set to `zone`, then puts the previous one back.
template <typename Body>
void inTimeZone(const char* zone, Body body) {
  const QByteArray previous = qgetenv("TZ");
  // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
  // decides whether to restore or to unset.
  const bool had = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", zone);
  // The C library takes up a changed TZ when tzset is called, hence the second call after
  // restoring.
  tzset();
  body();
  if (had) {
    qputenv("TZ", previous);
  } else {
    qunsetenv("TZ");
  }
  tzset();
}

TEST(QuotePricing, MoneyAndQuantityTexts) {
  // Amounts get two decimals and no thousands separator, and a minus sign follows the dollar sign.
  // Very large values switch to exponent form.
  const struct {
    double amount;
    const char* text;
  } money[] = {{1234.5, "$1234.50"}, {12.5, "$12.50"}, {0, "$0.00"}, {1e21, "$1e+21"}, {-3.456, "$-3.46"}};
  for (const auto& c : money) EXPECT_EQ(formatDollars(c.amount), QString::fromUtf8(c.text)) << c.amount;
  EXPECT_EQ(formatDollars(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("$NaN"));

  // Whole quantities are shown without decimals and others with two. 0.125 is exact in binary, so
  // it is a true tie, and it must round up to 0.13.
  const struct {
    double quantity;
    const char* text;
  } quantities[] = {{3, "3"}, {12.0, "12"}, {2.5, "2.50"}, {0.125, "0.13"}, {4, "4"}};
  for (const auto& c : quantities) EXPECT_EQ(formatQuoteQuantity(c.quantity), QString::fromUtf8(c.text)) << c.quantity;

  EXPECT_EQ(lineItemCountText(1), QStringLiteral("1 line item"));
  EXPECT_EQ(lineItemCountText(0), QStringLiteral("0 line items"));
}

TEST(QuotePricing, DatesAreTheDateAsSentInEveryTimeZone) {
  for (const char* zone : {"UTC", "Pacific/Auckland", "America/Los_Angeles"}) {
    inTimeZone(zone, [zone] {
      // In Auckland this moment already falls on March 6, but the text must stay at March 5.
      EXPECT_EQ(formatQuoteDate(brenk::DateTime::parse(QStringLiteral("2024-03-05T23:30:00Z"))), "2024-03-05") << zone;
      // A time with an offset is shown by its UTC date: 01:15 at +13:00 is 12:15 UTC on the day
      // before.
      EXPECT_EQ(formatQuoteDate(brenk::DateTime::parse(QStringLiteral("2025-03-07T01:15:00+13:00"))), "2025-03-06")
          << zone;
      // Without an offset the written date stands, whatever the process's zone.
      EXPECT_EQ(formatQuoteDate(brenk::DateTime::parse(QStringLiteral("2025-03-07T23:59:00"))), "2025-03-07") << zone;
    });
  }
}

TEST(QuotePricing, LineTotalsPreferTheStoredTotalThenUnitTimesQuantityThenTheUnitPrice) {
  // In the first case 45 x 10 would be 450, but the stored 500 wins. In the last, a quantity
  // without a unit price gives no total, not zero.
  const struct {
    std::optional<double> unit, quantity, total, expected;
  } cases[] = {
      {45, 10, 500, 500}, {10, 2.5, std::nullopt, 25}, {12.5, std::nullopt, std::nullopt, 12.5},
      {std::nullopt, 3, 99, 99}, {std::nullopt, 3, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto line = priced(QStringLiteral("a"), c.unit, c.quantity, c.total);
    EXPECT_EQ(quoteLineTotal(line.get()), c.expected);
  }
  EXPECT_EQ(quoteLineTotal(nullptr), std::nullopt);
}

TEST(QuotePricing, CardSumsCountUnpricedLeavesAsZeroAndComparisonSumsLeaveThemOut) {
  // The leaves are a, b and c, with c one level further down inside "inner". Just a has a price.
  const auto group = scopeItem(QStringLiteral("g"), std::nullopt,
                               {scopeItem(QStringLiteral("a"), 4), scopeItem(QStringLiteral("b")),
                                scopeItem(QStringLiteral("inner"), std::nullopt, {scopeItem(QStringLiteral("c"))})});
  // A later line for the same item replaces the earlier one.
  const auto quote = contractor(QStringLiteral("q"), ContractorQuoteStatus::submitted,
                                {priced(QStringLiteral("a"), 1, std::nullopt, std::nullopt),
                                 priced(QStringLiteral("a"), 12.5, std::nullopt, std::nullopt)});
  const QuoteLineIndex index = indexQuoteLines(*quote);
  EXPECT_DOUBLE_EQ(sumLeafTotalsForContractor(*group, index), 12.5);  // the scope's quantity 4 never counts
  EXPECT_EQ(sumPricedLeafTotals(*group, index), 12.5);
  // The two sums part ways when no leaf is priced: the card shows 0, while the comparison has no
  // value at all.
  EXPECT_DOUBLE_EQ(sumLeafTotalsForContractor(*group->childLineItems[2], index), 0.0);
  EXPECT_EQ(sumPricedLeafTotals(*group->childLineItems[2], index), std::nullopt);
}

TEST(QuotePricing, ComparisonRowsMarkEveryEqualLowestBidAndTreatChildlessGroupsAsLeaves) {
  brenk::QuoteRequest request(QStringLiteral("r"));
  auto emptyGroup = scopeItem(QStringLiteral("empty"));
  emptyGroup->lineItemType = QStringLiteral("GROUP");
  const auto deep = scopeItem(
      QStringLiteral("d0"), std::nullopt,
      {scopeItem(QStringLiteral("d1"), std::nullopt,
                 {scopeItem(QStringLiteral("d2"), std::nullopt,
                            {scopeItem(QStringLiteral("d3"), std::nullopt, {scopeItem(QStringLiteral("leaf"))})})})});
  request.lineItems = {scopeItem(QStringLiteral("x"), 2), emptyGroup, deep};
  // For x, contractor a bids 45 x 10 = 450, b has a stored 450 and c a stored 500, so a and b tie.
  // The open quote's 1 would beat them all if it were counted.
  request.contractorQuotes = {
      contractor(QStringLiteral("open"), ContractorQuoteStatus::open, {priced(QStringLiteral("x"), 1, 1, std::nullopt)}),
      contractor(QStringLiteral("a"), ContractorQuoteStatus::submitted, {priced(QStringLiteral("x"), 45, 10, std::nullopt)}),
      contractor(QStringLiteral("b"), ContractorQuoteStatus::applied,
                 {priced(QStringLiteral("x"), std::nullopt, std::nullopt, 450),
                  priced(QStringLiteral("leaf"), 7, std::nullopt, std::nullopt)}),
      contractor(QStringLiteral("c"), ContractorQuoteStatus::submitted,
                 {priced(QStringLiteral("x"), std::nullopt, std::nullopt, 500)}),
  };
  const auto rows = buildComparisonRows(request);
  // Rows run depth first with a parent before its children, so indexes 2 to 6 are d0 down to leaf.
  ASSERT_EQ(rows.size(), 7u);  // x, empty, d0, d1, d2, d3, leaf
  // With the open quote left out, cells 0, 1 and 2 belong to a, b and c in request order.
  ASSERT_EQ(rows[0].cells.size(), 3u) << "OPEN contractors get no column";
  EXPECT_FALSE(rows[0].group);
  EXPECT_TRUE(rows[0].cells[0].lowest);
  EXPECT_TRUE(rows[0].cells[1].lowest);
  EXPECT_FALSE(rows[0].cells[2].lowest);
  EXPECT_EQ(rows[0].cells[0].unitPrice, 45.0);
  EXPECT_FALSE(rows[1].group) << "a GROUP-typed item without children is a leaf";
  EXPECT_FALSE(rows[1].cells[0].total);
  // A cell without a total can't be the lowest, even when no other contractor has priced the row.
  EXPECT_FALSE(rows[1].cells[0].lowest);
  EXPECT_TRUE(rows[2].group);
  // Depth counts from 0 at the top level, so d3 is at 3 and its leaf at 4.
  EXPECT_EQ(rows[5].depth, 3);
  EXPECT_TRUE(rows[5].group);
  EXPECT_EQ(rows[6].depth, 4);
  EXPECT_TRUE(rows[6].cells[1].lowest) << "the only bid of a leaf is the lowest";
  // A group's total is the sum of its priced leaves. Contractor a priced nothing below d0, while
  // b's 7 comes up from the leaf four levels down.
  EXPECT_EQ(rows[2].cells[0].total, std::nullopt);
  EXPECT_EQ(rows[2].cells[1].total, 7.0);
}

TEST(QuotePricing, ApplyConfirmationsNameThePreviouslyAppliedContractor) {
  brenk::QuoteRequest request(QStringLiteral("r"));
  const auto applied = contractor(QStringLiteral("Apex"), ContractorQuoteStatus::applied);
  const auto submitted = contractor(QStringLiteral("Coastal"), ContractorQuoteStatus::submitted);
  request.contractorQuotes = {submitted, applied};

  const ApplyConfirmation apply = applyConfirmationFor(request, *submitted);
  EXPECT_EQ(apply.title, QStringLiteral("Apply quote?"));
  EXPECT_EQ(apply.confirmLabel, QStringLiteral("Apply"));
  EXPECT_EQ(apply.text, QStringLiteral("This will update the parent assessment's line item prices with Coastal's "
                                       "submitted prices. Apex will no longer be marked as applied."));
  // The quote is already the applied one, so the wording changes to a reapply and no other
  // contractor is said to lose the mark.
  const ApplyConfirmation reapply = applyConfirmationFor(request, *applied);
  EXPECT_EQ(reapply.title, QStringLiteral("Reapply quote?"));
  EXPECT_EQ(reapply.confirmLabel, QStringLiteral("Reapply"));
  EXPECT_EQ(reapply.text,
            QStringLiteral("This will re-write the parent assessment's line item prices with Apex's submitted prices."));
  // With no applied quote left there is nobody to displace, and the text ends with the general
  // warning instead.
  request.contractorQuotes = {submitted};
  EXPECT_TRUE(applyConfirmationFor(request, *submitted).text.endsWith(QStringLiteral("This cannot be undone.")));
}

}  // namespace
