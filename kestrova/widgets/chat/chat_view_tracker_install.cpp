/*
 * Registers a function that gives each view a check holding a QPointer, which turns false once the
 * view is destroyed.
 */
#include "kestrova/widgets/chat/chat_view_tracker_install.h"

#include <QPointer>
#include <QWidget>

#include "kestrova/services/chat/chat_view_tracker.h"

namespace kestrova {

void installChatViewTracker() {
  setChatViewTracker([](QWidget* view) -> ChatViewLiveness {
    QPointer<QWidget> watched(view);
    return [watched] { return !watched.isNull(); };
  });
}

}  // namespace kestrova
