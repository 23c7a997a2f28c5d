/*
 * Holds one process-wide handler for exceptions that escape background work, with a console
 * warning when none is set.
 */
#include "brenk_common/utils/spawn.h"

#include <QDebug>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {
EscapedExceptionHandler& handlerSlot() {
  // Built on first use, so setting it does not depend on static initialisation order.
  static EscapedExceptionHandler handler;
  return handler;
}
}  // namespace

void setEscapedExceptionHandler(EscapedExceptionHandler handler) { handlerSlot() = std::move(handler); }

void reportEscapedException(std::exception_ptr error) noexcept {
  try {
    if (auto& handler = handlerSlot()) {
      handler(error);
      return;
    }
    qWarning().noquote() << "Unhandled exception in background task:" << errorText(error);
  } catch (...) {
    // The handler itself must never take the program down.
  }
}

}  // namespace brenk
