#pragma once

namespace brenk {

// What the host's chat panel is for: the workspace in general, or the documents of a tender
// (the input bar then speaks of documents and attaches files as well as images).
enum class ChatPanelMode { primary, document };

}  // namespace brenk
