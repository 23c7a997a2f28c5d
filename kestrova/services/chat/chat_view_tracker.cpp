/*
 * Turns a view into a check that can be called after a wait. A null view gets a constant false and
 * never reaches the installed tracker.
 */
#include "kestrova/services/chat/chat_view_tracker.h"

namespace kestrova {

namespace {
ChatViewTracker& installedChatViewTracker() {
  static ChatViewTracker tracker;
  return tracker;
}
}  // namespace

void setChatViewTracker(ChatViewTracker tracker) { installedChatViewTracker() = std::move(tracker); }

ChatViewLiveness trackChatView(QWidget* view) {
  if (!view) return [] { return false; };
  const ChatViewTracker& tracker = installedChatViewTracker();
  if (tracker) return tracker(view);
  return [] { return true; };
}

}  // namespace kestrova
