/*
 * Sends the changes of a move through the shared client as one batch edit and gives notice once
 * that edit has completed.
 */
#include "kestrova/services/line_items/line_item_move_saver.h"

#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"

namespace kestrova::lineitems {

QCoro::Task<> saveLineItemMove(brenk::ProviderContainer& container, QString assessmentId, QList<brenk::Json> changes) {
  if (changes.isEmpty()) co_return;
  const auto http = co_await readSharedClient(container);
  const LineItemEditService service(http);
  co_await service.batchEditLineItems(std::move(changes));
  // Without an assessment id the edit is still saved; only the notice is left out.
  if (!assessmentId.isEmpty()) notifyLineItemsChanged(container, assessmentId);
}

}  // namespace kestrova::lineitems
