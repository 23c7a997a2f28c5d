#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// The scope of works of one assessment as every line-item view sees it. The hierarchy travels
// in the records themselves ("parentLineItem", "childLineItems", "orderKey").
struct LineItemsGroupedData {
  QList<std::shared_ptr<brenk::LineItem>> allItems;
  qint64 totalCount = 0;
  double totalCostBeforeMargin = 0;

  // Reads the tree reply: every entry of "allItems" must be an object, the header groups are
  // checked for their kinds (and then not kept), "totalCount" is truncated (missing: the number
  // of items), "totalCost" must be a number, "totalCostBeforeMargin" missing reads 0. A value of
  // the wrong kind anywhere fails the whole reply with a TypeError.
  static LineItemsGroupedData fromTreeApiResponse(const brenk::Json& reply);
};

// The cheap summary of an assessment's scope polled to notice changes made elsewhere.
struct LineItemsFingerprint {
  qint64 count = 0;
  double totalCost = 0;

  static LineItemsFingerprint fromJson(const brenk::Json& reply);
  // Equal counts and numerically equal totals; a total that is not a number equals nothing.
  bool operator==(const LineItemsFingerprint& other) const;
  bool operator!=(const LineItemsFingerprint& other) const { return !(*this == other); }
};
size_t qHash(const LineItemsFingerprint& fingerprint, size_t seed = 0);

// One member per assessment id, loaded from the assessment's tree endpoint through the shared
// client (read, not watched); dropped when nobody watches it.
extern const brenk::FutureProviderFamily<LineItemsGroupedData, QString> assessmentLineItemsProvider;

// Sends one fingerprint request on every call.
QCoro::Task<LineItemsFingerprint> fetchLineItemsFingerprint(brenk::ProviderContainer& container, QString assessmentId);

// Display flags of the line-item views, for the run only (never stored).
extern const brenk::SettableProvider<bool> lineItemShowMarkupProvider;         // initially false
extern const brenk::SettableProvider<bool> lineItemShowPreMarginCostProvider;  // initially true

}  // namespace kestrova
