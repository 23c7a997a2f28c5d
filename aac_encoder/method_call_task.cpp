/*
 * Turns the callback style of MethodChannel::invokeMethod into a task that can be awaited.
 * callMethod shares a ReplyState with the reply callback, suspends until the callback has filled
 * it, and then maps the kind of reply to a value or an exception.
 */
#include "aac_encoder/method_call_task.h"

#include <coroutine>
#include <memory>
#include <optional>

#include "aac_encoder/channel_errors.h"

namespace kestrova {

namespace {

struct ReplyState {
  std::optional<brenk::channel::MethodReply> reply;
  std::coroutine_handle<> waiter;
};

// Holds a plain pointer: the coroutine's own `state` keeps the state alive, and a trivially
// destructible awaiter stays clear of compilers' mistakes with temporaries in co_await.
struct ReplyAwaiter {
  ReplyState* state;
  // The reply can be there before the co_await, as when a messenger answers inside send; the
  // coroutine then goes on without suspending.
  bool await_ready() const noexcept { return state->reply.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
  brenk::channel::MethodReply await_resume() { return std::move(*state->reply); }
};

}  // namespace

QCoro::Task<brenk::channel::EncodableValue> callMethod(brenk::channel::MethodChannel& channel, std::string method,
                                                       brenk::channel::EncodableValue arguments) {
  using brenk::channel::MethodReply;
  // Copied before the call, so the error texts below need not use the channel again after the
  // wait.
  const std::string channelName = channel.name();
  auto state = std::make_shared<ReplyState>();
  channel.invokeMethod(method, arguments, [state](MethodReply reply) {
    // Stored before the waiter is resumed, because await_resume moves the reply out of the state.
    // With no waiter yet, await_ready finds it here.
    state->reply = std::move(reply);
    if (auto waiter = std::exchange(state->waiter, nullptr)) waiter.resume();
  });
  MethodReply reply = co_await ReplyAwaiter{state.get()};
  switch (reply.kind) {
    case MethodReply::Kind::Success:
      co_return std::move(reply.value);
    case MethodReply::Kind::Error:
      throw PlatformException(QString::fromStdString(reply.code), QString::fromStdString(reply.message.value_or("")),
                              std::move(reply.details));
    case MethodReply::Kind::NotImplemented:
      throw MissingPluginException(QStringLiteral("No implementation found for method %1 on channel %2")
                                       .arg(QString::fromStdString(method), QString::fromStdString(channelName)));
    // Leaves the switch for the FormatError below.
    case MethodReply::Kind::Malformed:
      break;
  }
  throw brenk::FormatError(QStringLiteral("The answer to %1 on channel %2 does not decode: %3")
                               .arg(QString::fromStdString(method), QString::fromStdString(channelName),
                                    QString::fromStdString(reply.message.value_or(""))));
}

}  // namespace kestrova
