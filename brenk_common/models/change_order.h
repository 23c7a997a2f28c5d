#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/enums/change_order_line_status.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Counts of a change order's lines by what happened to them.
struct ChangeOrderDelta {
  qint64 added = 0;
  qint64 removed = 0;
  qint64 changed = 0;
  qint64 unchanged = 0;

  // Each count from any JSON number, truncated toward zero; 0 when absent or null.
  static ChangeOrderDelta fromJson(const Json& json);
  Json toJson() const;
};

// One line of a change order with its values before and after the change.
struct ChangeOrderLineItem {
  QString sourceUID;
  QString cloneUID;
  QString name;
  ChangeOrderLineStatus status = ChangeOrderLineStatus::unchanged;
  std::optional<double> oldUnitPrice;
  std::optional<double> newUnitPrice;
  std::optional<double> oldQuantity;
  std::optional<double> newQuantity;
  std::optional<double> oldCost;
  std::optional<double> newCost;

  static ChangeOrderLineItem fromJson(const Json& json);
  Json toJson() const;
};

// The header of a change order: the accepted revision of a customer quote set against the
// project it was made from.
struct ChangeOrderHeader {
  QString customerQuoteUID;
  QString assessmentUID;  // the project
  QString title;
  qint64 revision = 1;
  QString customerName;
  std::optional<DateTime> respondedAt;  // shown as the time of acceptance

 protected:
  void readHeader(const Json& json);
  void writeHeader(Json& out) const;
};

// A change order as listed for a project.
struct ChangeOrderSummary : ChangeOrderHeader {
  ChangeOrderDelta delta;

  static ChangeOrderSummary fromJson(const Json& json);
  Json toJson() const;
};

// A change order opened with its lines.
struct ChangeOrderDetail : ChangeOrderHeader {
  QList<ChangeOrderLineItem> lineItems;

  static ChangeOrderDetail fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace brenk
