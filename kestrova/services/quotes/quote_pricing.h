#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/models/line_item.h"
#include "brenk_common/models/quote_request.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova::quotes {

using QuoteLinePtr = std::shared_ptr<brenk::QuoteLine>;
using QuoteLineIndex = QHash<QString, QuoteLinePtr>;

// "$" and the amount with two decimals, no grouping ("$1234.50"); not a number reads "NaN" and a
// magnitude of 1e21 or more is written in exponent form.
QString formatDollars(double amount);
// A whole number without decimals ("3"), anything else with two ("2.50").
QString formatQuoteQuantity(double quantity);
// "2025-03-07" from the time as the service sent it: a time with a zone gives its UTC date, one
// without gives the date as written.
QString formatQuoteDate(const brenk::DateTime& time);
// "<n> line item" + "s" unless n is 1.
QString lineItemCountText(qsizetype n);

// Whether the contractor submitted prices (SUBMITTED or APPLIED).
bool hasSubmission(const brenk::ContractorQuote& quote);

// The contractor's lines by the id of the scope item they price; a later line for the same item
// replaces an earlier one.
QuoteLineIndex indexQuoteLines(const brenk::ContractorQuote& quote);

// The line's own total, else unit price × quantity, else the unit price alone, else none.
std::optional<double> quoteLineTotal(const brenk::QuoteLine* line);
std::optional<double> quoteLineTotal(const QuoteLineIndex& index, const QString& itemId);

// A group's sum on a contractor card: unpriced leaves count 0, so a group always has a sum.
double sumLeafTotalsForContractor(const brenk::LineItem& item, const QuoteLineIndex& index);
// A group's sum in the comparison: the sum of the children that have a value, none when none has.
std::optional<double> sumPricedLeafTotals(const brenk::LineItem& item, const QuoteLineIndex& index);

// The contractor quotes that have a column in the comparison, in the request's order.
QList<std::shared_ptr<brenk::ContractorQuote>> comparedQuotes(const brenk::QuoteRequest& request);

// The confirmation before a contractor's prices are written into the assessment's line items.
struct ApplyConfirmation {
  QString title;
  QString text;
  QString confirmLabel;
};
ApplyConfirmation applyConfirmationFor(const brenk::QuoteRequest& request, const brenk::ContractorQuote& quote);

// One cell of the comparison: a contractor's total for a scope item, with the unit price and
// quantity shown under it for a leaf.
struct ComparisonCell {
  std::optional<double> total;
  std::optional<double> unitPrice;
  std::optional<double> quantity;
  bool lowest = false;
};

// One row of the comparison: a scope item at its depth, a group (it has children) or a leaf.
struct ComparisonRow {
  std::shared_ptr<brenk::LineItem> item;
  int depth = 0;
  bool group = false;
  std::vector<ComparisonCell> cells;  // one per compared quote
};

// The rows of the comparison of a request, depth first in the request's order: the lowest
// total of each leaf is marked (every equal lowest one), groups carry their priced sums.
std::vector<ComparisonRow> buildComparisonRows(const brenk::QuoteRequest& request);

}  // namespace kestrova::quotes
