/*
 * Pins the text of a quote amount, and the colours and label of a quote status, with and without
 * the scheme's optional colours.
 */
#include "kestrova/widgets/shared/customer_quote_presentation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrova;

namespace {

TEST(CustomerQuoteAmountText, SymbolAndPattern) {
  struct Case {
    double amount;
    std::optional<QString> currency;
    const char* expected;
  };
  // Currency codes match in lower case too, and no currency means a dollar sign. JPY also gets the
  // dollar sign and two decimals, and a minus goes after the symbol: -12.5 becomes "$-12.50".
  const std::vector<Case> cases = {
      {1234.5, QStringLiteral("nzd"), "$1,234.50"}, {1000, QStringLiteral("EUR"), "€1,000.00"},
      {0.5, std::nullopt, "$0.50"},                  {7, QStringLiteral("gbp"), "£7.00"},
      {1234567, QStringLiteral("JPY"), "$1,234,567.00"}, {-12.5, QStringLiteral("USD"), "$-12.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(customerQuoteAmountText(c.amount, c.currency), QString::fromUtf8(c.expected)) << c.expected;
  }
}

TEST(CustomerQuoteStatusColors, FallBackWhenTheSchemeLeavesAColourOut) {
  // `primaryContainer` and `tertiary` are left unset at first, so sent falls back to `primary` and
  // accepted to `secondary`.
  brenk::ColorScheme cs;
  cs.primary = Qt::blue;
  cs.secondary = Qt::cyan;
  cs.error = Qt::red;
  cs.onSurface = Qt::black;
  cs.surface = Qt::white;
  using S = brenk::CustomerQuoteStatus;
  EXPECT_EQ(customerQuoteStatusColors(S::sent, cs).background, QColor(Qt::blue));
  EXPECT_EQ(customerQuoteStatusColors(S::accepted, cs).text, QColor(Qt::cyan));
  EXPECT_EQ(customerQuoteStatusColors(S::declined, cs).background, QColor(Qt::red));
  EXPECT_EQ(customerQuoteStatusColors(S::cancelled, cs).text, QColor(Qt::black));
  EXPECT_EQ(customerQuoteStatusColors(S::draft, cs).background, QColor(Qt::white));
  // Once set, they win over the fallbacks: sent turns from blue to yellow, accepted from cyan to
  // green.
  cs.primaryContainer = Qt::yellow;
  cs.tertiary = Qt::green;
  EXPECT_EQ(customerQuoteStatusColors(S::sent, cs).background, QColor(Qt::yellow));
  EXPECT_EQ(customerQuoteStatusColors(S::accepted, cs).text, QColor(Qt::green));
  EXPECT_EQ(CustomerQuoteStatusPill(S::superseded).label(), QStringLiteral("SUPERSEDED"));
}

}  // namespace
