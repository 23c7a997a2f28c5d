/*
 * Builds the body for a new line item, sends changes to an existing one and turns a failure into
 * display text. batchEditLineItem is the step that waits on the service; it hands the reply to
 * copyBatchEditFigures, which updates the caller's record in place. buildLineItemCreateData only
 * assembles JSON and sends nothing.
 */
#include "kestrova/services/line_items/line_item_save.h"

#include "brenk_common/models/user.h"
#include "brenk_common/utils/unit_system.h"
#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/providers/service_calls.h"

namespace kestrova::lineitems {

namespace {

std::optional<double> lineItemSaveFigure(const brenk::Json& entry, const char* key) {
  // Both calls check contains first, so the key is present here. A null or any other non-number
  // reads as no figure.
  const brenk::Json& value = entry[key];
  if (value.is_number()) return value.get<double>();
  return std::nullopt;
}

// An absent value becomes JSON null, so its key still appears in the body.
brenk::Json lineItemSaveOptional(const std::optional<double>& value) {
  return value ? brenk::Json(*value) : brenk::Json();
}

brenk::Json lineItemSaveOptional(const std::optional<QString>& value) {
  return value ? brenk::Json(value->toStdString()) : brenk::Json();
}

}  // namespace

void copyBatchEditFigures(brenk::LineItem& item, const QList<brenk::Json>& reply) {
  if (reply.isEmpty() || !reply.first().is_object()) return;
  const brenk::Json& entry = reply.first();
  // contains tells a key that was left out, which keeps the old figure, from a null, which empties
  // it.
  if (entry.contains("cost")) item.storedCost = lineItemSaveFigure(entry, "cost");
  if (entry.contains("quantity")) item.quantity = lineItemSaveFigure(entry, "quantity");
}

QCoro::Task<> batchEditLineItem(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> item,
                                brenk::Json changes) {
  brenk::Json entry = brenk::Json::object();
  entry["uid"] = item->id.toStdString();
  // Runs after uid is set, so changes must not hold a uid key, which would replace the item's id.
  for (auto it = changes.begin(); it != changes.end(); ++it) entry[it.key()] = it.value();
  QList<brenk::Json> entries;
  entries << std::move(entry);
  const auto http = co_await readSharedClient(container);
  const LineItemEditService service(http);
  const QList<brenk::Json> reply = co_await service.batchEditLineItems(std::move(entries));
  // The by-value shared_ptr keeps the record alive across both awaits, even if the caller drops
  // its own meanwhile.
  copyBatchEditFigures(*item, reply);
}

brenk::Json buildLineItemCreateData(const brenk::LineItem& item, const std::shared_ptr<brenk::User>& user,
                                    const QDateTime& now) {
  brenk::Json body{
      {"name", lineItemSaveOptional(item.name)},
      {"lineItemType", lineItemSaveOptional(item.lineItemType)},
      {"description", lineItemSaveOptional(item.description)},
      {"quantity", item.quantity.value_or(0.0)},
      {"unit", item.unit.value_or(brenk::units::defaultLineItemUnitForType(item.lineItemType)).toStdString()},
      {"unitPrice", lineItemSaveOptional(item.unitPrice)},
      {"margin", lineItemSaveOptional(item.margin)},
      {"discount", lineItemSaveOptional(item.discount)},
      {"isChecked", true},
  };
  if (user) {
    // Converted to UTC first so that the text ends in Z whatever zone now is in.
    const std::string at = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
    body["modifiedBy"] = brenk::Json::array({brenk::Json{{"user", {{"id", user->id.toStdString()}}}, {"createdAt", at}, {"updatedAt", at}}});
  }
  return body;
}

}  // namespace kestrova::lineitems

#include "brenk_common/api/api_error.h"
#include "brenk_common/error/errors.h"

namespace kestrova::lineitems {

QString lineItemFailureMessage(std::exception_ptr failure) {
  try {
    // Rethrowing lets the catch clauses choose by type. The pointer must not be null, which
    // rethrow_exception does not allow.
    std::rethrow_exception(failure);
  } catch (const brenk::ApiError& error) {
    return error.message();
  } catch (const brenk::Error& error) {
    return error.message();
  } catch (...) {
    return brenk::errorText(std::current_exception());
  }
}

}  // namespace kestrova::lineitems
