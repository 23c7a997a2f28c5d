/*
 * Routes the application's event delivery through the logging guard.
 */
#include "kestrova/core/kestrova_application.h"

#include "brenk_common/providers/app_logging_initializer.h"

namespace kestrova {

bool KestrovaApplication::notify(QObject* receiver, QEvent* event) {
  // The lambda borrows the parameters, so the guard must run it before returning.
  return brenk::AppLoggingInitializer::guardEventDelivery(
      [&] { return QApplication::notify(receiver, event); });
}

}  // namespace kestrova
