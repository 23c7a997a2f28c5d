/*
 * Turns JSON replies about an assessment's line items into typed values and serves them to the
 * views. The provider family awaits the shared client, requests the tree, and hands the reply to
 * fromTreeApiResponse, which validates the whole reply before a caller gets any of it.
 * fetchLineItemsFingerprint takes the same route for a small count-and-total summary, which
 * callers can compare with an earlier one to decide whether the tree is worth loading again. The
 * two display flags are independent of the loaded data.
 */
#include "kestrova/services/providers/line_items_provider.h"

#include <cmath>
#include <functional>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/line_items_api.h"

using namespace brenk;

namespace kestrova {

namespace {

// The list under `key`, every entry an object; missing or null gives none.
const Json* strictObjects(const Json& object, std::string_view key) {
  const Json* list = json::optionalArray(object, key);
  if (!list) return nullptr;
  // All entries are checked before the list is handed back, so callers can iterate without testing
  // kinds. An empty array gives a valid pointer to an empty list, not null.
  for (const Json& entry : *list) {
    if (!entry.is_object()) {
      throw TypeError(QStringLiteral("%1: expected a Map entry, got %2")
                          .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), json::kindName(entry)));
    }
  }
  return list;
}

// Parses the groups only for the exceptions the readers throw; the results are discarded. A
// malformed item inside a group therefore fails the load even though allItems alone is kept.
void checkHeaderGroups(const Json& reply) {
  const Json* groups = strictObjects(reply, "headerGroups");
  if (!groups) return;
  for (const Json& group : *groups) {
    if (const Json* items = strictObjects(group, "items")) {
      for (const Json& item : *items) (void)LineItem::fromJson(item);
    }
    (void)json::optionalString(group, "headerPath");
    (void)json::optionalDouble(group, "headerKey");
  }
}

}  // namespace

LineItemsGroupedData LineItemsGroupedData::fromTreeApiResponse(const Json& reply) {
  json::requireObject(reply, "line items tree");
  checkHeaderGroups(reply);
  LineItemsGroupedData data;
  if (const Json* items = strictObjects(reply, "allItems")) {
    for (const Json& item : *items) data.allItems.append(std::make_shared<LineItem>(LineItem::fromJson(item)));
  }
  const std::optional<double> count = json::optionalDouble(reply, "totalCount");
  // The fraction is cut, not rounded: 12.9 gives 12. Only a missing count falls back to the number
  // of parsed items, so a sent 0 stays 0.
  data.totalCount = count ? static_cast<qint64>(std::trunc(*count)) : data.allItems.size();
  (void)json::optionalDouble(reply, "totalCost");
  data.totalCostBeforeMargin = json::optionalDouble(reply, "totalCostBeforeMargin").value_or(0.0);
  return data;
}

LineItemsFingerprint LineItemsFingerprint::fromJson(const Json& reply) {
  json::requireObject(reply, "line items fingerprint");
  LineItemsFingerprint fingerprint;
  const std::optional<double> count = json::optionalDouble(reply, "count");
  fingerprint.count = count ? static_cast<qint64>(std::trunc(*count)) : 0;
  fingerprint.totalCost = json::optionalDouble(reply, "totalCost").value_or(0.0);
  return fingerprint;
}

bool LineItemsFingerprint::operator==(const LineItemsFingerprint& other) const {
  // An object equals itself even when its total is NaN, while two separate objects with NaN totals
  // compare unequal.
  if (this == &other) return true;
  return count == other.count && totalCost == other.totalCost;
}

size_t qHash(const LineItemsFingerprint& fingerprint, size_t seed) {
  // Shifting the second hash keeps the two from cancelling to zero when count and total happen to
  // hash alike.
  return ::qHash(fingerprint.count, seed) ^ (::qHash(fingerprint.totalCost, seed) << 1);
}

const FutureProviderFamily<LineItemsGroupedData, QString> assessmentLineItemsProvider(
    QStringLiteral("assessmentLineItemsProvider"),
    [](Ref& ref, const QString& assessmentId) -> QCoro::Task<LineItemsGroupedData> {
      // The coroutine receives the id by reference, so it is copied before the first suspension.
      const QString id = assessmentId;
      logInfo(QStringLiteral("assessmentLineItemsProvider: Fetching line items for ") + id);
      std::exception_ptr failure;
      std::optional<LineItemsGroupedData> data;
      try {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientControllerProvider);
        const LineItemsApi api(http);
        const Json reply = co_await api.getLineItemsTree(id);
        data.emplace(LineItemsGroupedData::fromTreeApiResponse(reply));
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        logError(QStringLiteral("Error fetching line items: ") + errorText(failure));
        std::rethrow_exception(failure);
      }
      co_return LineItemsGroupedData(std::move(*data));
    });

// Failures are not logged here; they reach the caller through the task.
QCoro::Task<LineItemsFingerprint> fetchLineItemsFingerprint(ProviderContainer& container, QString assessmentId) {
  const QString id = assessmentId;
  std::shared_ptr<HttpClientWrapper> http = co_await container.future(httpClientControllerProvider);
  const LineItemsApi api(http);
  const Json reply = co_await api.getLineItemsFingerprint(id);
  co_return LineItemsFingerprint(LineItemsFingerprint::fromJson(reply));
}

const SettableProvider<bool> lineItemShowMarkupProvider(
    QStringLiteral("lineItemShowMarkupProvider"), [](Ref&) { return false; }, Lifetime::KeepAlive);
const SettableProvider<bool> lineItemShowPreMarginCostProvider(
    QStringLiteral("lineItemShowPreMarginCostProvider"), [](Ref&) { return true; }, Lifetime::KeepAlive);

}  // namespace kestrova
