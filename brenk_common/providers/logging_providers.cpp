/*
 * Hands out the process-wide log service as a plain pointer that the container does not own, and
 * builds the logging object on top of it.
 */
#include "brenk_common/providers/logging_providers.h"

namespace brenk {

const Provider<OpenObserveLoggingService*> openObserveLoggingServiceProvider(
    QStringLiteral("openObserveLoggingServiceProvider"), [](Ref&) { return &OpenObserveLoggingService::instance(); });

const Provider<std::shared_ptr<LoggingMethods>> loggingMethodsProvider(
    QStringLiteral("loggingMethodsProvider"),
    [](Ref& ref) { return std::make_shared<LoggingMethods>(*ref.watch(openObserveLoggingServiceProvider)); });

}  // namespace brenk
