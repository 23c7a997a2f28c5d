#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <exception>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"

namespace brenk {
class User;
}

namespace kestrova::lineitems {

// Writes the first reply entry's "cost" and "quantity", where present, into the record (a null
// value clears the figure).
void copyBatchEditFigures(brenk::LineItem& item, const QList<brenk::Json>& reply);

// Sends the changes of one item as one batch edit ({"uid", ...changes}) and copies the reply's
// cost and quantity into the record. A failure propagates and leaves the record as it was.
QCoro::Task<> batchEditLineItem(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> item,
                                brenk::Json changes);

// The body that creates a line item: name, type, description, quantity (0 when none), unit (the
// item's, else its type's default), unit price, margin, discount, "isChecked": true and, with a
// user, a "modifiedBy" entry of that user at `now` (ISO-8601 UTC).
brenk::Json buildLineItemCreateData(const brenk::LineItem& item, const std::shared_ptr<brenk::User>& user,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace kestrova::lineitems

namespace kestrova::lineitems {
// What a failure says to the user: a service error's own message, else the error's text.
QString lineItemFailureMessage(std::exception_ptr failure);
}  // namespace kestrova::lineitems
