#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"

namespace kestrova::lineitems {

// Saves the changes of one move as one batch edit, then reloads the assessment's line items.
// No changes: no request and no reload. A failure propagates (nothing is reloaded).
QCoro::Task<> saveLineItemMove(brenk::ProviderContainer& container, QString assessmentId, QList<brenk::Json> changes);

}  // namespace kestrova::lineitems
