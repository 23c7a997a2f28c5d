/*
 * Reads and writes change orders in two shapes, a summary with counts and a detail with lines.
 * Both fill and write the same header fields through one pair of header methods, then add their
 * own part. Absent texts become empty and absent counts 0, while prices, quantities and costs stay
 * optional. A change order, delta or line has to be a JSON object, which is checked before its
 * fields are read.
 */
#include "brenk_common/models/change_order.h"

#include <cmath>

#include "brenk_common/models/record_base.h"

namespace brenk {

namespace {

// Any JSON number truncated toward zero, or none.
std::optional<qint64> truncatedNumber(const Json& json, std::string_view key) {
  const Json* v = json::find(json, key);
  if (!v) return std::nullopt;
  // Integers skip the route through double, which holds whole numbers exactly only up to 2^53:
  // 9007199254740993 would come back as 9007199254740992.
  if (v->is_number_integer()) return v->get<qint64>();
  const double d = json::requireDouble(json, key);
  // Truncation goes toward zero on both sides: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<qint64>(std::trunc(d));
}

// Absent and empty text become the same value, so a key missing on reading is written back as an
// empty string.
QString textOrEmpty(const Json& json, std::string_view key) {
  return json::optionalString(json, key).value_or(QString());
}

}  // namespace

// ---- ChangeOrderDelta

ChangeOrderDelta ChangeOrderDelta::fromJson(const Json& json) {
  json::requireObject(json, "delta");
  ChangeOrderDelta d;
  // With {"added": 3.7} this gives added 3 and leaves the other counts at 0.
  d.added = truncatedNumber(json, "added").value_or(0);
  d.removed = truncatedNumber(json, "removed").value_or(0);
  d.changed = truncatedNumber(json, "changed").value_or(0);
  d.unchanged = truncatedNumber(json, "unchanged").value_or(0);
  return d;
}

Json ChangeOrderDelta::toJson() const {
  Json out = Json::object();
  out["added"] = added;
  out["removed"] = removed;
  out["changed"] = changed;
  out["unchanged"] = unchanged;
  return out;
}

// ---- ChangeOrderLineItem

ChangeOrderLineItem ChangeOrderLineItem::fromJson(const Json& json) {
  json::requireObject(json, "lineItems");
  ChangeOrderLineItem l;
  l.sourceUID = textOrEmpty(json, "sourceUID");
  l.cloneUID = textOrEmpty(json, "cloneUID");
  l.name = textOrEmpty(json, "name");
  // The optional text is passed on as it is, so the enum conversion decides what an absent or
  // unknown word means.
  l.status = changeOrderLineStatusFromString(json::optionalString(json, "status"));
  // These six stay none when absent, so a price that was not sent can be told from a price of 0.
  l.oldUnitPrice = json::optionalDouble(json, "oldUnitPrice");
  l.newUnitPrice = json::optionalDouble(json, "newUnitPrice");
  l.oldQuantity = json::optionalDouble(json, "oldQuantity");
  l.newQuantity = json::optionalDouble(json, "newQuantity");
  l.oldCost = json::optionalDouble(json, "oldCost");
  l.newCost = json::optionalDouble(json, "newCost");
  return l;
}

Json ChangeOrderLineItem::toJson() const {
  Json out = Json::object();
  out["sourceUID"] = sourceUID.toStdString();
  out["cloneUID"] = cloneUID.toStdString();
  out["name"] = name.toStdString();
  out["status"] = toWire(status).toStdString();
  json::putValue(out, "oldUnitPrice", oldUnitPrice);
  json::putValue(out, "newUnitPrice", newUnitPrice);
  json::putValue(out, "oldQuantity", oldQuantity);
  json::putValue(out, "newQuantity", newQuantity);
  json::putValue(out, "oldCost", oldCost);
  json::putValue(out, "newCost", newCost);
  return out;
}

// ---- Header

void ChangeOrderHeader::readHeader(const Json& json) {
  // Comes before any field is read; the summary and the detail have no check of their own and rely
  // on calling this method first.
  json::requireObject(json, "change order");
  customerQuoteUID = textOrEmpty(json, "customerQuoteUID");
  assessmentUID = textOrEmpty(json, "assessmentUID");
  title = textOrEmpty(json, "title");
  // Falls back to 1, not 0 as the counts do, in line with the member's initial value. A 0 that was
  // sent stays 0.
  revision = truncatedNumber(json, "revision").value_or(1);
  customerName = textOrEmpty(json, "customerName");
  respondedAt = SkeletonModel::parseDateTime(json::optionalString(json, "respondedAt"));
}

// Adds to the object the caller has made, so the header keys sit beside "delta" or "lineItems" and
// are not nested.
void ChangeOrderHeader::writeHeader(Json& out) const {
  out["customerQuoteUID"] = customerQuoteUID.toStdString();
  out["assessmentUID"] = assessmentUID.toStdString();
  out["title"] = title.toStdString();
  out["revision"] = revision;
  out["customerName"] = customerName.toStdString();
  json::putDateTime(out, "respondedAt", respondedAt);
}

// ---- Summary and detail

ChangeOrderSummary ChangeOrderSummary::fromJson(const Json& json) {
  ChangeOrderSummary s;
  s.readHeader(json);
  const Json* delta = json::optionalObject(json, "delta");
  // A missing delta is read from an empty object, which passes the object check and gives four
  // zero counts.
  s.delta = ChangeOrderDelta::fromJson(delta ? *delta : Json::object());
  return s;
}

Json ChangeOrderSummary::toJson() const {
  Json out = Json::object();
  writeHeader(out);
  out["delta"] = delta.toJson();
  return out;
}

ChangeOrderDetail ChangeOrderDetail::fromJson(const Json& json) {
  ChangeOrderDetail d;
  d.readHeader(json);
  d.lineItems = json::readList<ChangeOrderLineItem>(json, "lineItems", ChangeOrderLineItem::fromJson);
  return d;
}

Json ChangeOrderDetail::toJson() const {
  Json out = Json::object();
  writeHeader(out);
  // Started as an array because a default Json is null; a change order without lines is thus
  // written with [].
  Json lines = Json::array();
  for (const auto& line : lineItems) lines.push_back(line.toJson());
  out["lineItems"] = std::move(lines);
  return out;
}

}  // namespace brenk
