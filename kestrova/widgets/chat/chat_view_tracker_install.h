#pragma once

namespace kestrova {

// Lets the assistant adapters tell whether a view they were handed still exists (a QPointer).
void installChatViewTracker();

}  // namespace kestrova
