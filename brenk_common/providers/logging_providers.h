#pragma once

#include <memory>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/providers.h"

namespace brenk {

// The log buffer and the small logging object, handed out through the state-holder container.
extern const Provider<OpenObserveLoggingService*> openObserveLoggingServiceProvider;
extern const Provider<std::shared_ptr<LoggingMethods>> loggingMethodsProvider;

}  // namespace brenk
