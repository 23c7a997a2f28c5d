#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "method_channel/binary_messenger.h"
#include "method_channel/encodable_value.h"

namespace brenk::channel {

// A failure sent on an event stream, or the refusal of "listen".
struct EventStreamError {
  std::string code;
  std::optional<std::string> message;
  EncodableValue details;
};

// A named stream of events from the native side, over a messenger, with the standard method
// codec. `listen` installs the channel's handler on the messenger and sends the method call
// "listen"; the native side then sends each event as a success envelope, a failure as an error
// envelope and the end of the stream as an empty message. `cancel` removes the handler and sends
// "cancel". One subscription at a time: a second `listen` replaces the first.
class EventChannel {
 public:
  using EventHandler = std::function<void(const EncodableValue& event)>;
  using ErrorHandler = std::function<void(const EventStreamError& error)>;
  using DoneHandler = std::function<void()>;

  EventChannel(BinaryMessenger& messenger, std::string name) : messenger_(messenger), name_(std::move(name)) {}
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  const std::string& name() const { return name_; }
  void listen(EventHandler onEvent, ErrorHandler onError = nullptr, DoneHandler onDone = nullptr,
              const EncodableValue& arguments = EncodableValue());
  // Ends the subscription; nothing more reaches the handlers. Does nothing when not listening.
  void cancel();
  bool listening() const { return subscription_ != nullptr; }

 private:
  struct Subscription;
  BinaryMessenger& messenger_;
  std::string name_;
  std::shared_ptr<Subscription> subscription_;
};

}  // namespace brenk::channel
