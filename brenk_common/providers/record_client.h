#pragma once

#include "brenk_common/api/service_url.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/provider_container.h"

namespace brenk {

// How records' own service operations and the upload services reach the one authenticated
// client: through the program-wide provider container, where the signed-in session's client
// holder (httpClientProvider) gives it; tests may install another reader.
using RecordClientReader = std::function<QCoro::Task<std::shared_ptr<HttpClientWrapper>>(ProviderContainer&)>;

void setRecordClientReader(RecordClientReader reader);

// The container stored at start-up (a StateError "Global provider container not initialized.
// Call initializeGlobalProviderContainer() first." before it, with nothing sent), then the
// client the reader gives (the session's client unless another reader is installed); its
// failures reach the caller unchanged.
QCoro::Task<std::shared_ptr<HttpClientWrapper>> reachRecordClient();


}  // namespace brenk
