/*
 * Turns method calls and their answers into messages and back. An outgoing call is encoded, sent,
 * and its reply decoded into one of four kinds for the caller. An incoming call is decoded and
 * handed to the handler with a result object that owns the reply, so the answer may be given after
 * the handler has returned. Decoding failures end here as a Malformed reply or an empty answer
 * rather than as exceptions.
 */
#include "method_channel/method_channel.h"

namespace brenk::channel {

MethodResult::~MethodResult() {
  if (reply_) notImplemented();
}

void MethodResult::send(const std::vector<uint8_t>& bytes) {
  if (!reply_) return;
  // The reply is moved out and cleared before it runs, so a second answer made from inside it
  // finds nothing to send. The explicit null is needed because a moved-from std::function is not
  // guaranteed to be empty.
  BinaryReply reply = std::move(reply_);
  reply_ = nullptr;
  reply(bytes.data(), bytes.size());
}

void MethodResult::success(const EncodableValue& value) { send(StandardMethodCodec::encodeSuccessEnvelope(value)); }

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

// Zero bytes cannot be mistaken for another answer, since success and error envelopes start with a
// kind byte.
void MethodResult::notImplemented() { send({}); }

MethodReply decodeMethodReply(const uint8_t* data, size_t size) {
  MethodReply reply;
  if (size == 0) {
    reply.kind = MethodReply::Kind::NotImplemented;
    return reply;
  }
  try {
    MethodEnvelope envelope = StandardMethodCodec::decodeEnvelope(data, size);
    if (envelope.success) {
      reply.kind = MethodReply::Kind::Success;
      reply.value = std::move(envelope.value);
    } else {
      reply.kind = MethodReply::Kind::Error;
      reply.code = std::move(envelope.code);
      reply.message = std::move(envelope.message);
      reply.details = std::move(envelope.details);
    }
  } catch (const CodecError& e) {
    reply.kind = MethodReply::Kind::Malformed;
    reply.message = e.what();
  }
  return reply;
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    messenger_.setMessageHandler(name_, nullptr);
    return;
  }
  // The lambda captures the handler and not this channel, which may therefore be destroyed first.
  messenger_.setMessageHandler(
      name_, [handler = std::move(handler)](const uint8_t* data, size_t size, BinaryReply reply) {
        MethodCall call;
        try {
          call = StandardMethodCodec::decodeMethodCall(data, size);
        } catch (const CodecError&) {
          // A message that is not a method call has no method to answer.
          reply(nullptr, 0);
          return;
        }
        // `call` lives only until the handler returns; a handler that answers later must copy what
        // it needs from it.
        handler(call, std::make_unique<MethodResult>(std::move(reply)));
      });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 std::function<void(MethodReply)> onReply) {
  std::vector<uint8_t> message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
  messenger_.send(name_, std::move(message), [onReply = std::move(onReply)](const uint8_t* data, size_t size) {
    if (onReply) onReply(decodeMethodReply(data, size));
  });
}

}  // namespace brenk::channel
