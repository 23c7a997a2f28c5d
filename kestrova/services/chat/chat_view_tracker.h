#pragma once

#include <functional>

class QWidget;

namespace kestrova {

// Whether a view handed to an adapter still exists, asked after the adapter's waits. The program
// installs the tracker at start-up (installChatViewTracker, kestrova/widgets/chat); without one
// only a missing view counts as gone.
using ChatViewLiveness = std::function<bool()>;
using ChatViewTracker = std::function<ChatViewLiveness(QWidget* view)>;
void setChatViewTracker(ChatViewTracker tracker);
ChatViewLiveness trackChatView(QWidget* view);

}  // namespace kestrova
