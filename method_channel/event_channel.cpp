/*
 * Runs an event subscription over a message channel by sharing its handlers between the channel
 * object and two callbacks. Listening ends the previous subscription, installs the message handler
 * and then sends "listen", whose reply matters only when it is not a success. Incoming messages
 * are decoded like method replies and routed by kind. Cancelling, which the destructor also does,
 * takes the handler away and tells the other side. The messenger is held by reference and must
 * outlive the channel.
 */
#include "method_channel/event_channel.h"

#include "method_channel/method_channel.h"
#include "method_channel/standard_codec.h"

namespace brenk::channel {

// The handlers of one subscription. The messenger's handler and the reply to "listen" hold it
// weakly and check `active`, so nothing reaches a cancelled subscription.
struct EventChannel::Subscription {
  EventHandler onEvent;
  ErrorHandler onError;
  DoneHandler onDone;
  bool active = true;
};

EventChannel::~EventChannel() { cancel(); }

void EventChannel::listen(EventHandler onEvent, ErrorHandler onError, DoneHandler onDone,
                          const EncodableValue& arguments) {
  cancel();
  auto subscription = std::make_shared<Subscription>();
  subscription->onEvent = std::move(onEvent);
  subscription->onError = std::move(onError);
  subscription->onDone = std::move(onDone);
  subscription_ = subscription;
  std::weak_ptr<Subscription> weak = subscription;
  // Installed before "listen" is sent, so an event that arrives while that call is being handled
  // finds its handler.
  messenger_.setMessageHandler(name_, [weak](const uint8_t* data, size_t size, BinaryReply reply) {
    // Answered before anything else, so the early returns below also leave the message with its
    // one reply.
    reply(nullptr, 0);
    // The lock keeps the handlers alive while one of them runs, even if it calls cancel.
    const auto sub = weak.lock();
    if (!sub || !sub->active) return;
    if (size == 0) {
      sub->active = false;
      if (sub->onDone) sub->onDone();
      return;
    }
    MethodReply message = decodeMethodReply(data, size);
    switch (message.kind) {
      case MethodReply::Kind::Success:
        if (sub->onEvent) sub->onEvent(message.value);
        break;
      case MethodReply::Kind::Error:
        if (sub->onError) sub->onError(EventStreamError{message.code, message.message, message.details});
        break;
      case MethodReply::Kind::Malformed:
        if (sub->onError) sub->onError(EventStreamError{"decode-error", message.message, EncodableValue()});
        break;
      case MethodReply::Kind::NotImplemented:
        break;
    }
  });
  // This local channel may be gone before the reply arrives; the reply callback does not refer to
  // it.
  MethodChannel calls(messenger_, name_);
  calls.invokeMethod("listen", arguments, [weak](MethodReply reply) {
    const auto sub = weak.lock();
    if (!sub || !sub->active || !sub->onError) return;
    if (reply.kind == MethodReply::Kind::Error) {
      sub->onError(EventStreamError{reply.code, reply.message, reply.details});
    } else if (reply.kind == MethodReply::Kind::NotImplemented) {
      sub->onError(EventStreamError{"no-listener", std::string("No stream handler on channel"), EncodableValue()});
    } else if (reply.kind == MethodReply::Kind::Malformed) {
      sub->onError(EventStreamError{"decode-error", reply.message, EncodableValue()});
    }
  });
}

void EventChannel::cancel() {
  if (!subscription_) return;
  // A callback in progress may still hold the subscription, so dropping the pointer alone would
  // not mark it as ended.
  subscription_->active = false;
  subscription_.reset();
  messenger_.setMessageHandler(name_, nullptr);
  MethodChannel calls(messenger_, name_);
  calls.invokeMethod("cancel", EncodableValue(), nullptr);
}

}  // namespace brenk::channel
