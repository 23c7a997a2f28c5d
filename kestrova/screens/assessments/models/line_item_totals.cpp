/*
 * Gathers the figures of the totals bar. The count walks the whole item tree, while the money sums
 * read the top-level items alone; the tax rate is passed on and not applied to any figure here.
 */
#include "kestrova/screens/assessments/models/line_item_totals.h"

#include "brenk_common/models/user.h"

namespace kestrova {

int countLineItems(const QList<std::shared_ptr<brenk::LineItem>>& items) {
  int count = 0;
  for (const auto& item : items) {
    if (!item) continue;
    // An item with two plain children and one plain dependency gives 1 + 2 + 1 = 4.
    count += 1 + countLineItems(item->childLineItems) + countLineItems(item->dependencyLineItems);
  }
  return count;
}

LineItemTotals computeLineItemTotals(const QList<std::shared_ptr<brenk::LineItem>>& items,
                                     double treeTotalBeforeMargin, const std::shared_ptr<brenk::User>& user,
                                     bool showPreMargin, bool showMarkup) {
  LineItemTotals totals;
  totals.count = countLineItems(items);
  double ownBeforeMargin = 0;
  for (const auto& item : items) {
    if (!item) continue;
    totals.total += item->cost().value_or(0);
    ownBeforeMargin += item->costBeforeMargin.value_or(0);
  }
  if (showPreMargin) {
    // If neither the tree total nor the items' sum is positive, the figure stays unset and the bar
    // keeps its lower height.
    if (treeTotalBeforeMargin > 0) {
      totals.beforeMarginTotal = treeTotalBeforeMargin;
    } else if (ownBeforeMargin > 0) {
      totals.beforeMarginTotal = ownBeforeMargin;
    }
  }
  totals.taxRate = user ? user->taxRate : std::nullopt;
  totals.taxName = user && user->taxName ? *user->taxName : QStringLiteral("GST");
  totals.showMarkup = showMarkup;
  return totals;
}

int lineItemTotalsHeight(const LineItemTotals& totals) { return totals.beforeMarginTotal ? 60 : 46; }

}  // namespace kestrova
