#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"

namespace brenk {
class User;
}

namespace kestrova {

// What the pinned totals bar of the items tab shows.
struct LineItemTotals {
  int count = 0;                            // every item, nested children and dependencies included
  double total = 0;                         // the top-level items' costs
  std::optional<double> taxRate;
  QString taxName;                          // "GST" when the user has none
  std::optional<double> beforeMarginTotal;  // shown under the total when given
  bool showMarkup = false;
  bool operator==(const LineItemTotals&) const = default;
};

// Items, their children and their dependency items, each counted once per place it appears.
int countLineItems(const QList<std::shared_ptr<brenk::LineItem>>& items);

// The totals of the top-level items: the tree's before-margin total when positive, else the
// items' own before-margin costs when their sum is positive, else none; shown only when
// `showPreMargin`.
LineItemTotals computeLineItemTotals(const QList<std::shared_ptr<brenk::LineItem>>& items,
                                     double treeTotalBeforeMargin, const std::shared_ptr<brenk::User>& user,
                                     bool showPreMargin, bool showMarkup);

// The height of the pinned totals bar: 60 with a before-margin figure, 46 without.
int lineItemTotalsHeight(const LineItemTotals& totals);

}  // namespace kestrova
