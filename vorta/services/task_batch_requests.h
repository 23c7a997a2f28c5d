#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"

namespace vorta {

// One DELETE per issue, all at once; each issue whose request succeeds gets "deletedAt" (one
// time taken before the first request, in UTC). Completes once every request has ended; fails
// with the first failure that occurred, keeping the successful ones.
QCoro::Task<> batchDeleteTasks(QList<std::shared_ptr<brenk::LineItem>> issues,
                               std::shared_ptr<brenk::HttpClientWrapper> http);
// One PUT {"set": {"status": W}} per issue, all at once; each success sets the status in memory.
// Completes and fails as above.
QCoro::Task<> batchUpdateTaskStatus(QList<std::shared_ptr<brenk::LineItem>> issues, brenk::ProcessingStatus status,
                                    std::shared_ptr<brenk::HttpClientWrapper> http);

}  // namespace vorta
