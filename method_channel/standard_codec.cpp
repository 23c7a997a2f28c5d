/*
 * Encodes values into the standard binary message format and decodes them again, with method calls
 * and reply envelopes built on top. A value is a tag byte followed by its content, and lists and
 * maps nest by recursion. Writers append to one shared buffer and Reader walks the input with one
 * position; both measure padding from the start of the message, so a message must be built in a
 * single buffer from its first byte. Reading checks lengths before it uses them and reports bad
 * input as CodecError.
 */
#include "method_channel/standard_codec.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace brenk::channel {

namespace {

// These numbers are the wire format, so changing one breaks exchange with the other side. The
// encoder does not write kLargeInt, and the reader refuses it.
enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Appends the value in little-endian order whatever the machine: int32 258 becomes 2, 1, 0, 0. It
// adds no padding; callers that need alignment write it first.
template <typename T>
void writeScalar(std::vector<uint8_t>& out, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Sizes take one, three or five bytes: 253 is the single byte 253, 254 becomes 254, 254, 0, and
// 65536 becomes 255, 0, 0, 1, 0. The first bytes 254 and 255 are markers, which is why the short
// form stops at 253.
void writeSize(std::vector<uint8_t>& out, size_t size) {
  if (size > 0xffffffffu) throw CodecError("value too large for the standard codec");
  if (size < 254) {
    out.push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    out.push_back(254);
    writeScalar<uint16_t>(out, static_cast<uint16_t>(size));
  } else {
    out.push_back(255);
    writeScalar<uint32_t>(out, static_cast<uint32_t>(size));
  }
}

// Pads with zeros up to a multiple of `alignment`, counted from the start of `out`. A double at
// the start of a message has its tag at offset 0, so seven zeros follow and the number begins at
// offset 8.
void writeAlignment(std::vector<uint8_t>& out, size_t alignment) {
  while (out.size() % alignment != 0) out.push_back(0);
}

// The padding comes after the count and is written for an empty array too, as readArray expects.
// The int32 array [5] at the start of a message is tag 9, count 1, two zeros, then 5, 0, 0, 0.
template <typename T>
void writeArray(std::vector<uint8_t>& out, const std::vector<T>& values, size_t alignment) {
  writeSize(out, values.size());
  if (alignment > 1) writeAlignment(out, alignment);
  for (const T& v : values) writeScalar<T>(out, v);
}

// A forward cursor over bytes it does not own, which must stay valid while it reads. Position
// never passes the size: each step that advances checks the remaining bytes first and throws
// CodecError if there are too few.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool atEnd() const { return pos_ == size_; }
  size_t remaining() const { return size_ - pos_; }

  uint8_t readByte() {
    need(1);
    return data_[pos_++];
  }

  template <typename T>
  T readScalar() {
    need(sizeof(T));
    uint8_t bytes[sizeof(T)];
    // Copied byte by byte because int32 and int64 values are not padded, so the position may not
    // suit a direct typed read.
    std::memcpy(bytes, data_ + pos_, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    pos_ += sizeof(T);
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  size_t readSize() {
    const uint8_t first = readByte();
    if (first < 254) return first;
    if (first == 254) return readScalar<uint16_t>();
    return readScalar<uint32_t>();
  }

  // Skips the padding without looking at its bytes. It must be called at the same points where the
  // encoder pads, or everything after it is read from the wrong offset.
  void readAlignment(size_t alignment) {
    const size_t mod = pos_ % alignment;
    if (mod != 0) {
      need(alignment - mod);
      pos_ += alignment - mod;
    }
  }

  // Returns a pointer into the input, not a copy; the callers copy the bytes at once.
  const uint8_t* take(size_t count) {
    need(count);
    const uint8_t* at = data_ + pos_;
    pos_ += count;
    return at;
  }

  template <typename T>
  std::vector<T> readArray(size_t alignment) {
    const size_t count = readSize();
    if (alignment > 1) readAlignment(alignment);
    // Checked before reserving, so a false count cannot cause a huge allocation. Dividing avoids
    // an overflow in count * sizeof(T): with 16 bytes left, at most 2 doubles pass.
    if (count > remaining() / sizeof(T)) throw CodecError("array longer than the message");
    std::vector<T> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) values.push_back(readScalar<T>());
    return values;
  }

  // Reads one value, including everything nested in it. `depth` is 0 for an outermost value and
  // grows by one per list or map, and a container at kMaxDepth is refused, which bounds the
  // recursion on hostile or damaged input. Plain values are still accepted at that depth.
  EncodableValue readValue(int depth) {
    const uint8_t tag = readByte();
    switch (tag) {
      case kNull:
        return EncodableValue();
      case kTrue:
        return EncodableValue(true);
      case kFalse:
        return EncodableValue(false);
      case kInt32:
        return EncodableValue(readScalar<int32_t>());
      case kInt64:
        return EncodableValue(readScalar<int64_t>());
      case kFloat64:
        // Doubles are padded after their tag, while the int32 and int64 scalars above are not.
        readAlignment(8);
        return EncodableValue(readScalar<double>());
      case kString: {
        const size_t length = readSize();
        const uint8_t* bytes = take(length);
        return EncodableValue(std::string(reinterpret_cast<const char*>(bytes), length));
      }
      case kUint8List: {
        const size_t length = readSize();
        const uint8_t* bytes = take(length);
        return EncodableValue(std::vector<uint8_t>(bytes, bytes + length));
      }
      case kInt32List:
        return EncodableValue(readArray<int32_t>(4));
      case kInt64List:
        return EncodableValue(readArray<int64_t>(8));
      case kFloat64List:
        return EncodableValue(readArray<double>(8));
      case kFloat32List:
        return EncodableValue(readArray<float>(4));
      case kList: {
        if (depth >= StandardMessageCodec::kMaxDepth) throw CodecError("values nested too deeply");
        const size_t count = readSize();
        // Every element takes at least one byte.
        if (count > remaining()) throw CodecError("list longer than the message");
        EncodableList list;
        list.reserve(count);
        for (size_t i = 0; i < count; ++i) list.push_back(readValue(depth + 1));
        return EncodableValue(std::move(list));
      }
      case kMap: {
        if (depth >= StandardMessageCodec::kMaxDepth) throw CodecError("values nested too deeply");
        const size_t count = readSize();
        // An entry takes at least two bytes, one for the key's tag and one for the value's: with 5
        // bytes left, a count of 3 is refused.
        if (count > remaining() / 2) throw CodecError("map longer than the message");
        EncodableMap map;
        map.reserve(count);
        for (size_t i = 0; i < count; ++i) {
          // Separate statements fix the order of reading; as two arguments of one call, key and
          // value could be read in either order. Duplicate keys are kept as they come.
          EncodableValue key = readValue(depth + 1);
          EncodableValue value = readValue(depth + 1);
          map.emplace_back(std::move(key), std::move(value));
        }
        return EncodableValue(std::move(map));
      }
      case kLargeInt:
        throw CodecError("integers wider than 64 bits are not supported");
      default:
        throw CodecError("unknown type tag " + std::to_string(tag));
    }
  }

 private:
  void need(size_t count) const {
    // Compared by subtraction, since pos_ + count could wrap around for a large count.
    if (count > size_ - pos_) throw CodecError("message truncated");
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

// Appends one value to what `out` already holds, which lets method calls and envelopes put several
// values in one message with correct padding. If a size is too large, CodecError leaves `out`
// partly written.
void StandardMessageCodec::encodeInto(std::vector<uint8_t>& out, const EncodableValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.push_back(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          out.push_back(kInt32);
          writeScalar<int32_t>(out, v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out.push_back(kInt64);
          writeScalar<int64_t>(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.push_back(kFloat64);
          writeAlignment(out, 8);
          writeScalar<double>(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.push_back(kString);
          // The length counts bytes, not characters: "é" in UTF-8 has length 2.
          writeSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          out.push_back(kUint8List);
          writeSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          out.push_back(kInt32List);
          writeArray(out, v, 4);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          out.push_back(kInt64List);
          writeArray(out, v, 8);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          out.push_back(kFloat64List);
          writeArray(out, v, 8);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          out.push_back(kFloat32List);
          writeArray(out, v, 4);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out.push_back(kList);
          writeSize(out, v.size());
          for (const auto& item : v) encodeInto(out, item);
        } else {
          static_assert(std::is_same_v<T, EncodableMap>);
          out.push_back(kMap);
          writeSize(out, v.size());
          for (const auto& [key, item] : v) {
            encodeInto(out, key);
            encodeInto(out, item);
          }
        }
      },
      value.variant());
}

std::vector<uint8_t> StandardMessageCodec::encode(const EncodableValue& value) {
  std::vector<uint8_t> out;
  encodeInto(out, value);
  return out;
}

// The input must be exactly one value. Empty input throws as truncated, and leftover bytes throw
// as well.
EncodableValue StandardMessageCodec::decode(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  EncodableValue value = reader.readValue(0);
  if (!reader.atEnd()) throw CodecError("trailing bytes after the value");
  return value;
}

std::vector<uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  std::vector<uint8_t> out;
  StandardMessageCodec::encodeInto(out, EncodableValue(call.method));
  // Written into the same buffer, so padding counts the name's bytes: after the method "ab" (4
  // bytes) a double's tag is at offset 4, three zeros follow, and the number starts at 8.
  StandardMessageCodec::encodeInto(out, call.arguments);
  return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  EncodableValue name = reader.readValue(0);
  auto* method = name.getIf<std::string>();
  if (!method) throw CodecError("method call without a method name");
  MethodCall call{*method, EncodableValue()};
  // A message that ends after the name is accepted, and its arguments stay null.
  if (!reader.atEnd()) call.arguments = reader.readValue(0);
  if (!reader.atEnd()) throw CodecError("trailing bytes after the method call");
  return call;
}

std::vector<uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
  // The kind byte counts toward the padding: a double's tag lands at offset 1, so six zeros follow
  // it. Encoding the value on its own and prepending the byte would misalign it.
  std::vector<uint8_t> out{0};
  StandardMessageCodec::encodeInto(out, value);
  return out;
}

std::vector<uint8_t> StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                              const std::optional<std::string>& message,
                                                              const EncodableValue& details) {
  std::vector<uint8_t> out{1};
  StandardMessageCodec::encodeInto(out, EncodableValue(code));
  // An absent message is written as null, so the envelope holds three values in every case and
  // decoding can tell absent from empty text.
  StandardMessageCodec::encodeInto(out, message ? EncodableValue(*message) : EncodableValue());
  StandardMessageCodec::encodeInto(out, details);
  return out;
}

MethodEnvelope StandardMethodCodec::decodeEnvelope(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  const uint8_t kind = reader.readByte();
  MethodEnvelope envelope;
  if (kind == 0) {
    envelope.value = reader.readValue(0);
  } else if (kind == 1) {
    envelope.success = false;
    // All three values are read before their types are checked, so a truncated error reply is
    // reported as truncated even if its code is not text.
    EncodableValue code = reader.readValue(0);
    EncodableValue message = reader.readValue(0);
    envelope.details = reader.readValue(0);
    auto* codeText = code.getIf<std::string>();
    if (!codeText) throw CodecError("error reply without a code");
    envelope.code = *codeText;
    if (auto* text = message.getIf<std::string>()) {
      envelope.message = *text;
    } else if (!message.isNull()) {
      throw CodecError("error reply with a message that is not text");
    }
  } else {
    throw CodecError("invalid reply envelope");
  }
  if (!reader.atEnd()) throw CodecError("trailing bytes after the reply");
  return envelope;
}

}  // namespace brenk::channel
