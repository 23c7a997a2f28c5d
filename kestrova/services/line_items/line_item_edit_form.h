#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json.h"

namespace kestrova::lineitems {

// The name the edit form opens with: the name, the material name, or the beginning of the cost
// explanation cut before its first separator ("@", "×", ":", " - ", a line break) not at the start.
QString resolveEditDisplayName(const brenk::LineItem& item);
// The description, else the cost explanation, else "".
QString resolveEditDescription(const brenk::LineItem& item);
// The shortest text that reads back as `value`, ".0" after whole numbers (1 → "1.0",
// 0.07 × 100 → "7.000000000000001").
QString shortestNumberText(double value);
// Two decimals without trailing zeros or a bare point (25.00 → "25", 12.50 → "12.5").
QString formatCouplingPercent(double value);
// The margin text that goes with a typed markup, or none (no number, negative).
std::optional<QString> marginTextForMarkup(const QString& markupText);
// The markup text that goes with a typed margin, or none (no number, 100 % or more).
std::optional<QString> markupTextForMargin(const QString& marginText);

// A field's text read as a finite number (surrounding spaces allowed), or none.
std::optional<double> readEditFormNumber(const QString& text);
// The messages under the margin and markup fields while typing: "Must be 0–<100" for a margin
// that is no number, negative or from 100; "Must be >= 0" for a markup that is no number or
// negative; none when the text is fine.
std::optional<QString> marginFieldError(const QString& marginText);
std::optional<QString> markupFieldError(const QString& markupText);

// The texts of the edit form, percentages in percent.
struct LineItemEditTexts {
  QString name, description, quantity, unit, unitPrice, margin, markup, discount;
  brenk::LineItemType type = brenk::LineItemType::material;
};
LineItemEditTexts initialLineItemEditTexts(const brenk::LineItem& item);

// The changed fields in save order ("name", "description", "quantity", "unit", "lineItemType",
// "unitPrice", "margin", "discount"), fractions for margin and discount; a text that is no number
// changes nothing. `marginError` is set (and nothing returned) for a margin below 0 or from 100 %.
brenk::Json collectLineItemChanges(const brenk::LineItem& item, const LineItemEditTexts& texts, bool* marginError);
// Writes saved fields into the record.
void applyLineItemChanges(brenk::LineItem& item, const brenk::Json& changes);

}  // namespace kestrova::lineitems
