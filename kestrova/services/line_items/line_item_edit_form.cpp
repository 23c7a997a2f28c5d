/*
 * Converts a line item into the texts of an edit form and turns the edited texts back into a set
 * of changed fields. Margin, markup and discount are percentages in the texts, while the item and
 * the changes hold margin and discount as fractions. Number fields are read by one strict parser,
 * shared by the field messages, the margin and markup coupling and the collection of changes. The
 * changes can then be written into an item without further conversion.
 */
#include "kestrova/services/line_items/line_item_edit_form.h"

#include <QRegularExpression>
#include <cmath>

#include "brenk_common/utils/unit_system.h"

namespace kestrova::lineitems {

namespace {

std::optional<double> editFormNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The comparison is exact, which suits quantity and unit price because their opening text reads
// back as the same double. A field with nothing stored differs from any number, so the prefilled
// "1.0" of an absent quantity is collected as a change.
bool editFormDiffers(double value, const std::optional<double>& stored) { return !stored || *stored != value; }

}  // namespace

QString resolveEditDisplayName(const brenk::LineItem& item) {
  if (item.name && !item.name->isEmpty()) return *item.name;
  if (item.materialName && !item.materialName->isEmpty()) return *item.materialName;
  if (!item.costExplanation || item.costExplanation->isEmpty()) return QString();
  const QString& text = *item.costExplanation;
  qsizetype cut = text.size();
  for (const QString& sep : {QStringLiteral("@"), QStringLiteral("×"), QStringLiteral(":"), QStringLiteral(" - "), QStringLiteral("\n")}) {
    const qsizetype at = text.indexOf(sep);
    // The earliest separator of any kind wins: "Pipe @ 4.50: copper" is cut at the "@" and gives
    // "Pipe". One at position 0 is passed over, since cutting there would leave nothing.
    if (at > 0 && at < cut) cut = at;
  }
  return text.left(cut).trimmed();
}

QString resolveEditDescription(const brenk::LineItem& item) {
  if (item.description && !item.description->isEmpty()) return *item.description;
  return item.costExplanation.value_or(QString());
}

QString shortestNumberText(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  // Exponent form is returned as it is; ".0" after the exponent would no longer read back as a
  // number.
  if (text.contains(QLatin1Char('e'))) return text;
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QString formatCouplingPercent(double value) {
  // Two decimals are always printed first, so the zeros at the end belong to the fraction:
  // "100.00" loses ".00" and keeps the zeros of 100.
  static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
  QString text = QString::number(value, 'f', 2);
  text.remove(trailing);
  return text.isEmpty() || text == QLatin1String("-") ? QStringLiteral("0") : text;
}

std::optional<double> readEditFormNumber(const QString& text) { return editFormNumber(text); }

std::optional<QString> marginFieldError(const QString& marginText) {
  const auto number = editFormNumber(marginText);
  if (!number || *number < 0 || *number >= 100) return QStringLiteral("Must be 0–<100");
  return std::nullopt;
}

std::optional<QString> markupFieldError(const QString& markupText) {
  const auto number = editFormNumber(markupText);
  if (!number || *number < 0) return QStringLiteral("Must be >= 0");
  return std::nullopt;
}

std::optional<QString> marginTextForMarkup(const QString& markupText) {
  const auto number = editFormNumber(markupText);
  if (!number) return std::nullopt;
  const double k = *number / 100.0;
  // Turning negatives away also keeps the divisor 1 + k at 1 or more. A markup of 50 gives 0.5 /
  // 1.5, shown as "33.33".
  if (k < 0) return std::nullopt;
  return formatCouplingPercent(k / (1 + k) * 100.0);
}

std::optional<QString> markupTextForMargin(const QString& marginText) {
  const auto number = editFormNumber(marginText);
  if (!number) return std::nullopt;
  const double g = *number / 100.0;
  // At 100 % the divisor would be zero. A margin of 20 gives 0.2 / 0.8, shown as "25".
  if (!(1 - g > 0)) return std::nullopt;
  return formatCouplingPercent(g / (1 - g) * 100.0);
}

LineItemEditTexts initialLineItemEditTexts(const brenk::LineItem& item) {
  LineItemEditTexts t;
  t.name = resolveEditDisplayName(item);
  t.description = resolveEditDescription(item);
  t.quantity = shortestNumberText(item.quantity.value_or(1.0));
  t.unitPrice = shortestNumberText(item.unitPrice.value_or(0.0));
  t.margin = shortestNumberText(item.margin.value_or(0.0) * 100);
  t.discount = shortestNumberText(item.discount.value_or(0.0) * 100);
  t.unit = item.unit.value_or(brenk::units::defaultLineItemUnitForType(item.lineItemType));
  t.type = brenk::lineItemTypeFromString(item.lineItemType);
  const double m = item.margin.value_or(0.0);
  // A stored margin of 1 or more has no matching markup and shows "0" instead of dividing by zero
  // or less.
  t.markup = formatCouplingPercent((1 - m > 0 ? m / (1 - m) : 0.0) * 100);
  return t;
}

// `texts.markup` is not read here, so a typed markup counts only through the margin text derived
// from it. That text is rounded: "33.33" is collected as about 0.3333.
brenk::Json collectLineItemChanges(const brenk::LineItem& item, const LineItemEditTexts& texts, bool* marginError) {
  if (marginError) *marginError = false;
  brenk::Json changes = brenk::Json::object();
  const QString name = texts.name.trimmed();
  // Compared with the stored name, not with the text the form opened with, so a name filled in
  // from the material name is collected even when left untouched.
  if (name != item.name.value_or(QString())) changes["name"] = name.toStdString();
  const QString description = texts.description.trimmed();
  if (description != item.description.value_or(QString())) changes["description"] = description.toStdString();
  if (const auto q = editFormNumber(texts.quantity); q && editFormDiffers(*q, item.quantity)) changes["quantity"] = *q;
  const QString unit = texts.unit.trimmed();
  // An emptied unit is no change, whereas emptying a stored name or description is collected as an
  // empty text.
  if (!unit.isEmpty() && unit != item.unit.value_or(QString())) changes["unit"] = unit.toStdString();
  const QString type = brenk::toWire(texts.type);
  if (type != item.lineItemType.value_or(QString())) changes["lineItemType"] = type.toStdString();
  if (const auto p = editFormNumber(texts.unitPrice); p && editFormDiffers(*p, item.unitPrice)) changes["unitPrice"] = *p;
  if (const auto m = editFormNumber(texts.margin)) {
    const double g = *m / 100.0;
    if (g < 0 || g >= 1) {
      if (marginError) *marginError = true;
      // One margin out of range drops the fields collected before it too, so no part of the edit
      // is returned.
      return brenk::Json::object();
    }
    if (editFormDiffers(g, item.margin)) changes["margin"] = g;
  }
  if (const auto d = editFormNumber(texts.discount); d && editFormDiffers(*d / 100.0, item.discount)) changes["discount"] = *d / 100.0;
  return changes;
}

// Fields whose key is absent keep their value, and a present empty text overwrites. Margin and
// discount already arrive as fractions.
void applyLineItemChanges(brenk::LineItem& item, const brenk::Json& changes) {
  const auto text = [&](const char* key) { return QString::fromStdString(changes[key].get<std::string>()); };
  if (changes.contains("name")) item.name = text("name");
  if (changes.contains("description")) item.description = text("description");
  if (changes.contains("quantity")) item.quantity = changes["quantity"].get<double>();
  if (changes.contains("unit")) item.unit = text("unit");
  if (changes.contains("lineItemType")) item.lineItemType = text("lineItemType");
  if (changes.contains("unitPrice")) item.unitPrice = changes["unitPrice"].get<double>();
  if (changes.contains("margin")) item.margin = changes["margin"].get<double>();
  if (changes.contains("discount")) item.discount = changes["discount"].get<double>();
}

}  // namespace kestrova::lineitems
