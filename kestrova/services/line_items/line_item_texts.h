#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/line_item_citation.h"

// The texts the line-item views show: money, quantities, rates, names, approvals, totals and
// citation chips. Pure functions of their arguments.
namespace kestrova::lineitems {

// "#,##0.00": comma thousands, point, two decimals, a minus before negative amounts.
QString formatCost(double value);
// The cost text split for drawing: whole part with the prefix, then "." and the decimals.
struct CostTextParts {
  QString whole;
  QString decimals;  // ".50"
};
CostTextParts costTextParts(double value, const QString& prefix = QStringLiteral("$"));

// 2 with "m2" → "2 m2"; 2.5 with "20kg" → "2.50 x 20kg"; a blank unit gives the number alone.
QString formatQuantityWithUnit(const std::optional<QString>& unit, double quantity);
// 0.2 → "20.0%"; none counts 0.
QString formatRatePercentage(std::optional<double> value);
// "Margin 20.0%", or in markup mode "Markup 25.0%" ("Markup N/A" for a margin of 1 or more).
QString marginChipText(double margin, bool showMarkup);
// "Before markup" / "Before margin" + ": $" + the amount.
QString beforeMarginText(double amount, bool showMarkup);

struct ConfidenceLevel {
  int percent = 0;
  QString level;  // "High" from 80, "Medium" from 50, else "Low"
  QString text() const { return QString::number(percent) + QStringLiteral("% ") + level; }
};
ConfidenceLevel confidenceLevel(double score);

// "SOQ", "Material", "Labour", ... "Feature".
QString typeLabel(brenk::LineItemType type);
QString typeLabel(const std::optional<QString>& wireType);

// The first non-empty of name, description, material name and the head of the cost
// explanation; else the type label; "Line Item" without a type.
QString displayName(const brenk::LineItem& item);
// The head of a cost explanation: up to the first "@", "×", ":", " - " or line break found
// after the first character, trimmed.
QString costExplanationHead(const QString& text);

// The label of a processing status ("Queued", "Pre-Processing", ...).
QString processingStatusLabel(brenk::ProcessingStatus status);
// The statuses shown with a spinning ring on a row.
bool isBusyProcessingStatus(brenk::ProcessingStatus status);

// Nothing without approvals; else "Approved", "Approved · <date>", "Approved by <name>" or
// "Approved by <name> · <date>" from the last entry (date in local time, "MMM d, yyyy h:mm a").
std::optional<QString> approvalSummary(const brenk::LineItem& item);
// First and last name of the user, each only when not empty, joined by a blank.
QString personName(const brenk::User& user);

// The unit a row prices by: the item's unit when not empty, else "ea".
QString rowUnit(const brenk::LineItem& item);
// "$" + unit price in the cost format + "/" + unit.
QString rateChipText(const brenk::LineItem& item);

// A group's direct children's costs summed by type label, in the order the labels first occur.
QList<QPair<QString, double>> groupCostBreakdown(const brenk::LineItem& group);
// Every direct child is a non-group without children of its own.
bool groupHasLeavesOnly(const brenk::LineItem& group);

// Totals bar: "12 items • $4,180.00 total", or with a tax rate
// "12 items • $4,180.00 + GST $418.00 = $4,598.00 incl.".
QString totalsSummaryText(qint64 count, double total, std::optional<double> taxRate, const QString& taxName);
// The compact form's tax text: "• inc GST $110.00"; empty without a tax rate.
QString compactTaxText(double total, std::optional<double> taxRate, const QString& taxName);

// Citation chips.
QString labelForLineItemCitation(const brenk::LineItemCitation& citation);
QString tooltipForLineItemCitation(const brenk::LineItemCitation& citation, const QString& label);
QString keyForLineItemCitation(const brenk::LineItemCitation& citation);
// Whether a chip of this citation can open something (document, image, annotation, web address
// or line item).
bool citationHasTarget(const brenk::LineItemCitation& citation);
// The item's citations, then one "measurement" citation per distinct annotation of its
// measurement references not already cited.
QList<brenk::LineItemCitation> lineItemCitationsForDisplay(const brenk::LineItem& item);

}  // namespace kestrova::lineitems
