/*
 * Checks the binary message codec from both ends: values that are encoded and decoded must come
 * back equal, and selected values must produce exact bytes. The byte tables pin what a round trip
 * alone can't show, such as padding and the form of the size prefix. A third group feeds damaged
 * messages to the decoder and expects CodecError. The last test moves up a layer, to method calls
 * and reply envelopes, which wrap values in the same encoding.
 */
#include "method_channel/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace brenk::channel;
using StandardCodecBytes = std::vector<uint8_t>;

struct RoundTrip {
  const char* name;
  EncodableValue value;
};

// With 300 entries the entry count itself passes 253, so the map's own size prefix takes the
// longer form too.
EncodableValue bigMap() {
  EncodableMap map;
  for (int i = 0; i < 300; ++i) map.emplace_back(EncodableValue(int32_t{i}), EncodableValue(std::to_string(i)));
  return map;
}

TEST(StandardMessageCodecTest, EveryValueTypeSurvivesARoundTrip) {
  // The text lengths sit on both sides of each change in the size prefix: 253 is the last one-byte
  // size, 254 the first behind a 16-bit marker, 65535 the last that fits there and 65536 the first
  // that needs 32 bits.
  const RoundTrip cases[] = {
      {"null", EncodableValue()},
      {"true", true},
      {"false", false},
      {"int32 min", std::numeric_limits<int32_t>::min()},
      {"int32 max", std::numeric_limits<int32_t>::max()},
      {"int64 small", int64_t{7}},
      {"int64 min", std::numeric_limits<int64_t>::min()},
      {"double", 3.25},
      {"double negative zero", -0.0},
      {"double infinity", std::numeric_limits<double>::infinity()},
      {"empty text", std::string()},
      {"text utf-8", std::string("Ünïcødé ✓ 🎙")},
      {"text of 253 bytes", std::string(253, 'a')},
      {"text of 254 bytes", std::string(254, 'b')},
      {"text of 65535 bytes", std::string(65535, 'c')},
      {"text of 65536 bytes", std::string(65536, 'd')},
      {"bytes", StandardCodecBytes{0, 1, 254, 255}},
      {"empty bytes", StandardCodecBytes{}},
      {"int32 array", std::vector<int32_t>{-1, 0, 1 << 30}},
      {"int64 array", std::vector<int64_t>{std::numeric_limits<int64_t>::max(), -2}},
      {"float64 array", std::vector<double>{1.5, -2.25}},
      {"float32 array", std::vector<float>{0.5f, -8.0f}},
      {"list of mixed", EncodableList{int32_t{1}, "two", 3.0, EncodableValue(), StandardCodecBytes{4}}},
      {"map keeps key order", EncodableMap{{"z", int32_t{1}}, {"a", int64_t{2}}, {int32_t{3}, EncodableList{}}}},
      {"map of 300 entries", bigMap()},
      {"nested", EncodableList{EncodableMap{{"k", EncodableList{EncodableList{2.5}, std::vector<float>{1.0f}}}}}},
  };
  for (const auto& c : cases) {
    const StandardCodecBytes encoded = StandardMessageCodec::encode(c.value);
    const EncodableValue decoded = StandardMessageCodec::decode(encoded);
    EXPECT_EQ(decoded, c.value) << c.name << ": " << describe(decoded);
    // The index identifies the held type. It shows, for instance, that int64 7 comes back as int64
    // and isn't narrowed to int32, although the number would fit.
    EXPECT_EQ(decoded.index(), c.value.index()) << c.name;
  }
  // NaN compares unequal to itself; its bits must survive.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(*StandardMessageCodec::decode(StandardMessageCodec::encode(nan)).getIf<double>()));
}

struct WireCase {
  const char* name;
  EncodableValue value;
  StandardCodecBytes bytes;
};

TEST(StandardMessageCodecTest, WritesTheStandardWireForm) {
  // Multi-byte numbers are little-endian: 16000 is 0x3e80, written 0x80 0x3e. Arrays pad after the
  // count, so the int64 array has its tag at 0, its count at 1, six zero bytes, and its first
  // element at 8.
  const WireCase cases[] = {
      {"null", EncodableValue(), {0}},
      {"int32 16000", int32_t{16000}, {3, 0x80, 0x3e, 0, 0}},
      {"int64 16000", int64_t{16000}, {4, 0x80, 0x3e, 0, 0, 0, 0, 0, 0}},
      // tag at 0, padding to 8, then the value
      {"double 1.0", 1.0, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
      {"text", "hi", {7, 2, 'h', 'i'}},
      {"bytes", StandardCodecBytes{9, 8}, {8, 2, 9, 8}},
      {"list of ints is not bytes", EncodableList{int32_t{9}}, {12, 1, 3, 9, 0, 0, 0}},
      {"int32 array aligned to 4", std::vector<int32_t>{1}, {9, 1, 0, 0, 1, 0, 0, 0}},
      {"int64 array aligned to 8", std::vector<int64_t>{1}, {10, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"float32 array aligned to 4", std::vector<float>{1.0f}, {14, 1, 0, 0, 0, 0, 0x80, 0x3f}},
      {"map", EncodableMap{{"a", true}}, {13, 1, 7, 1, 'a', 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(StandardMessageCodec::encode(c.value), c.bytes) << c.name;

  // Sizes of 254 and more take a marker and a 16- or 32-bit size.
  const StandardCodecBytes mid = StandardMessageCodec::encode(std::string(300, 'x'));
  // 300 is 0x012c, so marker 254 is followed by 0x2c 0x01.
  EXPECT_EQ(StandardCodecBytes(mid.begin(), mid.begin() + 4), (StandardCodecBytes{7, 254, 0x2c, 0x01}));
  const StandardCodecBytes large = StandardMessageCodec::encode(StandardCodecBytes(70000, 1));
  // 70000 is 0x11170, too big for 16 bits, so marker 255 and a four-byte size follow the tag.
  EXPECT_EQ(StandardCodecBytes(large.begin(), large.begin() + 6), (StandardCodecBytes{8, 255, 0x70, 0x11, 0x01, 0x00}));
  // A double inside a list is aligned from the start of the message.
  EXPECT_EQ(StandardMessageCodec::encode(EncodableList{2.0}),
            (StandardCodecBytes{12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));
}

TEST(StandardMessageCodecTest, RefusesMalformedMessages) {
  struct Bad {
    const char* name;
    StandardCodecBytes bytes;
  };
  // The decoder must refuse a size or count that the remaining bytes can't hold, such as a list
  // claiming 0x7fffffff items with one byte left. Bytes left over after a complete value are an
  // error as well: {0, 0} is a null followed by one extra byte.
  const Bad cases[] = {
      {"empty", {}},
      {"unknown tag", {15}},
      {"wide integer", {5, 1, '1'}},
      {"truncated int32", {3, 1, 2}},
      {"truncated double padding", {6, 0, 0}},
      {"text longer than message", {7, 5, 'a'}},
      {"bytes with 32-bit size past the end", {8, 255, 0xff, 0xff, 0xff, 0xff}},
      {"list count past the end", {12, 255, 0xff, 0xff, 0xff, 0x7f, 0}},
      {"map count past the end", {13, 3, 0, 0}},
      {"int64 array past the end", {10, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"trailing bytes", {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(StandardMessageCodec::decode(c.bytes), CodecError) << c.name;
  }
  // Each pair 12, 1 opens a list of one item, so this builds kMaxDepth + 1 nested lists around a
  // final null. The message is otherwise complete, which leaves its depth as the only ground for
  // refusing it.
  StandardCodecBytes deep(2 * (StandardMessageCodec::kMaxDepth + 1), 1);
  for (size_t i = 0; i < deep.size(); i += 2) deep[i] = 12;
  deep.push_back(0);
  EXPECT_THROW(StandardMessageCodec::decode(deep), CodecError) << "nested too deeply";
}

TEST(StandardMethodCodecTest, CarriesCallsAndReplies) {
  const MethodCall call{"start", EncodableMap{{"outputPath", "/x/a.m4a"}, {"sampleRate", int32_t{16000}}}};
  const StandardCodecBytes encoded = StandardMethodCodec::encodeMethodCall(call);
  const MethodCall decoded = StandardMethodCodec::decodeMethodCall(encoded.data(), encoded.size());
  EXPECT_EQ(decoded.method, "start");
  EXPECT_EQ(decoded.arguments, call.arguments);

  // A success envelope is a zero byte followed by the encoded value; here the value is null,
  // itself a zero byte.
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue()), (StandardCodecBytes{0, 0}));
  const StandardCodecBytes error =
      StandardMethodCodec::encodeErrorEnvelope("MF_ERROR", "WriteSample failed", int32_t{-5});
  const MethodEnvelope envelope = StandardMethodCodec::decodeEnvelope(error.data(), error.size());
  EXPECT_FALSE(envelope.success);
  EXPECT_EQ(envelope.code, "MF_ERROR");
  EXPECT_EQ(envelope.message, "WriteSample failed");
  EXPECT_EQ(envelope.details, EncodableValue(int32_t{-5}));

  // An absent message must come back as absent, not as empty text.
  const StandardCodecBytes noMessage = StandardMethodCodec::encodeErrorEnvelope("X", std::nullopt, EncodableValue());
  EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(noMessage.data(), noMessage.size()).message.has_value());

  // In turn: a first byte that is neither 0 nor 1, an error whose code is an int32, an error whose
  // message is an int32, and a success with a byte left after its value.
  const StandardCodecBytes badEnvelopes[] = {
      {2, 0}, {1, 3, 1, 0, 0, 0, 0, 0}, {1, 7, 1, 'X', 3, 1, 0, 0, 0, 0}, {0, 0, 0}};
  for (const auto& bad : badEnvelopes) {
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(bad.data(), bad.size()), CodecError);
  }
  // A call has to begin with its method name as text, so a lone int32 is refused.
  const StandardCodecBytes notACall = StandardMessageCodec::encode(int32_t{1});
  EXPECT_THROW(StandardMethodCodec::decodeMethodCall(notACall.data(), notACall.size()), CodecError);
}

}  // namespace
