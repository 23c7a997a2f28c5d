/*
 * Turns contractor quotes into the figures and texts of a quote comparison. A quote's lines are
 * first indexed by scope item id; totals, group sums and comparison cells are then looked up in
 * that index while the request's tree of line items is walked. The filter for submitted quotes
 * fixes the column order, and the cells of a row follow that same order. Missing prices travel as
 * empty optionals, so an unpriced item stays distinct from one priced at zero until a caller
 * chooses otherwise.
 */
#include "kestrova/services/quotes/quote_pricing.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace kestrova::quotes {

// The tests run from special to ordinary: infinity would also pass the 1e21 test, so it is caught
// before it. The sign stays with the digits, after the dollar sign: -5 gives "$-5.00".
QString formatDollars(double amount) {
  QString digits;
  if (std::isnan(amount)) {
    digits = QStringLiteral("NaN");
  } else if (std::isinf(amount)) {
    digits = amount > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  } else if (std::fabs(amount) >= 1e21) {
    digits = QString::number(amount, 'g', QLocale::FloatingPointShortest);
  } else {
    digits = QString::number(amount, 'f', 2);
  }
  return QStringLiteral("$") + digits;
}

QString formatQuoteQuantity(double quantity) {
  // Infinity equals its own rounding, so without the finite test it would count as a whole number.
  // The test is exact: 3.0 gives "3", while 2.999 is not whole and gives "3.00".
  if (std::isfinite(quantity) && quantity == std::round(quantity)) return QString::number(quantity, 'f', 0);
  return QString::number(quantity, 'f', 2);
}

QString formatQuoteDate(const brenk::DateTime& time) {
  // A UTC time gives its UTC date; a time read without a zone was taken as local time, so its
  // local date is the date as written.
  const QDate date = time.toQDateTime().date();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString lineItemCountText(qsizetype n) {
  return QStringLiteral("%1 line item%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

bool hasSubmission(const brenk::ContractorQuote& quote) {
  return quote.status == brenk::ContractorQuoteStatus::submitted ||
         quote.status == brenk::ContractorQuoteStatus::applied;
}

QuoteLineIndex indexQuoteLines(const brenk::ContractorQuote& quote) {
  QuoteLineIndex index;
  for (const QuoteLinePtr& line : quote.quoteLines) {
    // Null lines are dropped here, which lets appendComparisonRows dereference what it finds in an
    // index without a check.
    if (line) index.insert(line->sourceLineItemId, line);
  }
  return index;
}

std::optional<double> quoteLineTotal(const brenk::QuoteLine* line) {
  if (!line) return std::nullopt;
  // Presence decides, not size: a stated total of 0 is returned as 0 and stops the fallbacks.
  // Without a total, a unit price of 12.5 and a quantity of 4 give 50; a quantity without a unit
  // price gives none.
  if (line->totalPrice) return line->totalPrice;
  if (line->unitPrice && line->quantity) return *line->unitPrice * *line->quantity;
  return line->unitPrice;
}

std::optional<double> quoteLineTotal(const QuoteLineIndex& index, const QString& itemId) {
  const auto it = index.constFind(itemId);
  // An item without a line and a line without prices both come out as none, so callers cannot tell
  // them apart here.
  return it == index.constEnd() ? std::nullopt : quoteLineTotal(it.value().get());
}

// Recurses down to the leaves and looks up prices there; a quote line attached to a group itself
// is not counted, since its children already make up the sum.
double sumLeafTotalsForContractor(const brenk::LineItem& item, const QuoteLineIndex& index) {
  if (item.childLineItems.isEmpty()) return quoteLineTotal(index, item.id).value_or(0.0);
  double sum = 0.0;
  for (const auto& child : item.childLineItems) {
    if (child) sum += sumLeafTotalsForContractor(*child, index);
  }
  return sum;
}

std::optional<double> sumPricedLeafTotals(const brenk::LineItem& item, const QuoteLineIndex& index) {
  if (item.childLineItems.isEmpty()) return quoteLineTotal(index, item.id);
  std::optional<double> sum;
  for (const auto& child : item.childLineItems) {
    if (!child) continue;
    // The sum comes into being with the first priced child: 100, none and 50 give 150, while
    // children that are all unpriced leave it empty instead of 0.
    if (const auto value = sumPricedLeafTotals(*child, index)) sum = sum.value_or(0.0) + *value;
  }
  return sum;
}

// Null quotes are left out as well, so buildComparisonRows can dereference every entry. A quote's
// position in this list is its cell position in each row.
QList<std::shared_ptr<brenk::ContractorQuote>> comparedQuotes(const brenk::QuoteRequest& request) {
  QList<std::shared_ptr<brenk::ContractorQuote>> out;
  for (const auto& quote : request.contractorQuotes) {
    if (quote && hasSubmission(*quote)) out << quote;
  }
  return out;
}

ApplyConfirmation applyConfirmationFor(const brenk::QuoteRequest& request, const brenk::ContractorQuote& quote) {
  const QString& name = quote.contractorName;
  if (quote.status == brenk::ContractorQuoteStatus::applied) {
    return {QStringLiteral("Reapply quote?"),
            QStringLiteral("This will re-write the parent assessment's line item prices with %1's submitted prices.")
                .arg(name),
            QStringLiteral("Reapply")};
  }
  // Borrowed from the request, which keeps the quote alive during the call. The quote being
  // applied is excluded by id, and the first other applied one in request order is named in the
  // text.
  const brenk::ContractorQuote* previous = nullptr;
  for (const auto& other : request.contractorQuotes) {
    if (other && other->id != quote.id && other->status == brenk::ContractorQuoteStatus::applied) {
      previous = other.get();
      break;
    }
  }
  const QString lead =
      QStringLiteral("This will update the parent assessment's line item prices with %1's submitted prices. ").arg(name);
  return {QStringLiteral("Apply quote?"),
          previous ? lead + QStringLiteral("%1 will no longer be marked as applied.").arg(previous->contractorName)
                   : lead + QStringLiteral("This cannot be undone."),
          QStringLiteral("Apply")};
}

namespace {

void appendComparisonRows(const QList<std::shared_ptr<brenk::LineItem>>& items, int depth,
                          const std::vector<QuoteLineIndex>& indexes, std::vector<ComparisonRow>& rows) {
  for (const auto& item : items) {
    if (!item) continue;
    ComparisonRow row;
    row.item = item;
    row.depth = depth;
    row.group = !item->childLineItems.isEmpty();
    // Every row gets a cell for each index, left empty where the contractor has no line for the
    // item, so columns stay aligned.
    row.cells.resize(indexes.size());
    if (row.group) {
      // Group cells carry a total alone; their unit price and quantity stay empty and their lowest
      // mark stays false.
      for (size_t i = 0; i < indexes.size(); ++i) row.cells[i].total = sumPricedLeafTotals(*item, indexes[i]);
    } else {
      std::optional<double> lowest;
      for (size_t i = 0; i < indexes.size(); ++i) {
        ComparisonCell& cell = row.cells[i];
        const auto it = indexes[i].constFind(item->id);
        if (it != indexes[i].constEnd()) {
          cell.total = quoteLineTotal(it.value().get());
          cell.unitPrice = it.value()->unitPrice;
          cell.quantity = it.value()->quantity;
        }
        if (cell.total && (!lowest || *cell.total < *lowest)) lowest = cell.total;
      }
      // A second pass is needed because the minimum is known only after all cells are read. Totals
      // of 120, 95 and 95 mark the last two. Exact comparison works because the minimum is a copy
      // of one of these totals. A sole priced contractor is marked too.
      for (ComparisonCell& cell : row.cells) cell.lowest = cell.total && lowest && *cell.total == *lowest;
    }
    rows.push_back(std::move(row));
    // The parent's row is already stored, so its children follow directly beneath it, one level
    // deeper.
    if (!item->childLineItems.isEmpty()) appendComparisonRows(item->childLineItems, depth + 1, indexes, rows);
  }
}

}  // namespace

std::vector<ComparisonRow> buildComparisonRows(const brenk::QuoteRequest& request) {
  std::vector<QuoteLineIndex> indexes;
  for (const auto& quote : comparedQuotes(request)) indexes.push_back(indexQuoteLines(*quote));
  std::vector<ComparisonRow> rows;
  appendComparisonRows(request.lineItems, 0, indexes, rows);
  return rows;
}

}  // namespace kestrova::quotes
