#pragma once

#include "brenk_common/services/chat/chat_message.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

// The toast kind of a chat notification level.
ToastKind toastKindForChatLevel(brenk::ChatNotifyLevel level);
// Chat adapters' notifications become toasts of the matching kind.
void installChatToastNotifier();

}  // namespace kestrova
