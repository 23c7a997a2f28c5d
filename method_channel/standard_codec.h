#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "method_channel/encodable_value.h"

namespace brenk::channel {

// A message that does not decode (unknown type tag, truncated data, trailing bytes, too deep).
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The standard binary message codec. Each value is one type tag byte followed by its data:
//   0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64, 7 UTF-8 text, 8 byte array,
//   9 int32 array, 10 int64 array, 11 float64 array, 12 list, 13 map, 14 float32 array.
// Numbers are little-endian. Sizes (text bytes, element counts, map entries) are one byte below
// 254, else 254 and a 16-bit size, else 255 and a 32-bit size. Float64 values and 64-bit / float64
// arrays are padded to a multiple of 8 from the start of the message, int32 / float32 arrays to 4.
// Tag 5 (an integer too large for 64 bits, as hexadecimal text) is not produced and is refused.
class StandardMessageCodec {
 public:
  static std::vector<uint8_t> encode(const EncodableValue& value);
  static void encodeInto(std::vector<uint8_t>& out, const EncodableValue& value);
  // Decodes one value that must use the whole message.
  static EncodableValue decode(const uint8_t* data, size_t size);
  static EncodableValue decode(const std::vector<uint8_t>& data) { return decode(data.data(), data.size()); }

  // Deepest nesting of lists and maps the decoder accepts.
  static constexpr int kMaxDepth = 128;
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// The result of a call as carried back: a success value, or an error with code, message and details.
struct MethodEnvelope {
  bool success = true;
  EncodableValue value;  // success value
  std::string code;
  std::optional<std::string> message;
  EncodableValue details;
};

// The standard method codec: a call is the method name (text) followed by the arguments; a
// success reply is the byte 0 and the value; an error reply is the byte 1, the code (text), the
// message (text or null) and the details. An empty reply means "not implemented".
class StandardMethodCodec {
 public:
  static std::vector<uint8_t> encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(const uint8_t* data, size_t size);
  static std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& value);
  static std::vector<uint8_t> encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                                  const EncodableValue& details);
  // Decodes a non-empty reply.
  static MethodEnvelope decodeEnvelope(const uint8_t* data, size_t size);
};

}  // namespace brenk::channel
