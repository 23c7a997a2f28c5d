#pragma once

#include <memory>

#include "brenk_common/providers/providers.h"
#include "kestrova/services/api/go_api_service.h"

namespace kestrova {

// The address-search client around the shared REST client; made again whenever that client is.
extern const brenk::FutureProvider<std::shared_ptr<GoApiService>> goApiServiceProvider;

}  // namespace kestrova
