/*
 * Cancels once, setting the flag before listeners are told.
 */
#include "brenk_common/utils/time_limit.h"

namespace brenk {

void CancelSignal::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelled();
}

}  // namespace brenk
