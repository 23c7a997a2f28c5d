#pragma once

namespace brenk {

// State of an agent event stream as its client reports it.
enum class SseConnectionStatus { disconnected, connecting, connected, reconnecting };

}  // namespace brenk
