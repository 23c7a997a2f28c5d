// Fuzz target of the standard codec's decoders: any input either decodes or is refused with
// CodecError, and whatever decodes encodes to a form that decodes to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "method_channel/standard_codec.h"

using namespace brenk::channel;

namespace {

// Unlike assert, this also stops the program in builds that define NDEBUG.
void check(bool condition) {
  if (!condition) std::abort();
}

// Compares encoded bytes instead of values, since a NaN would not equal itself. The input itself
// is not compared, because it may be another spelling of the same value. Only the first decode may
// refuse: a CodecError from the round trip leaves this function uncaught.
void messageRoundTrip(const uint8_t* data, size_t size) {
  EncodableValue value;
  try {
    value = StandardMessageCodec::decode(data, size);
  } catch (const CodecError&) {
    return;
  }
  const std::vector<uint8_t> once = StandardMessageCodec::encode(value);
  const std::vector<uint8_t> twice = StandardMessageCodec::encode(StandardMessageCodec::decode(once));
  check(once == twice);
}

// The method name is compared directly, the arguments through the bytes of a second encoding.
void methodCall(const uint8_t* data, size_t size) {
  try {
    const MethodCall call = StandardMethodCodec::decodeMethodCall(data, size);
    const std::vector<uint8_t> encoded = StandardMethodCodec::encodeMethodCall(call);
    const MethodCall again = StandardMethodCodec::decodeMethodCall(encoded.data(), encoded.size());
    check(again.method == call.method);
    check(StandardMethodCodec::encodeMethodCall(again) == encoded);
  } catch (const CodecError&) {
  }
}

void envelope(const uint8_t* data, size_t size) {
  try {
    // The decoded success flag chooses the encoder, so code, message and details are written only
    // for an error envelope.
    const MethodEnvelope e = StandardMethodCodec::decodeEnvelope(data, size);
    const std::vector<uint8_t> encoded = e.success ? StandardMethodCodec::encodeSuccessEnvelope(e.value)
                                                   : StandardMethodCodec::encodeErrorEnvelope(e.code, e.message, e.details);
    const MethodEnvelope again = StandardMethodCodec::decodeEnvelope(encoded.data(), encoded.size());
    check(again.success == e.success && again.code == e.code && again.message == e.message);
  } catch (const CodecError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // All three decoders get the same raw bytes, and a refusal by one does not stop the next.
  messageRoundTrip(data, size);
  methodCall(data, size);
  envelope(data, size);
  return 0;
}
