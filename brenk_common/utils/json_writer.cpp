/*
 * Turns a stream of key, value and container events into JSON, appended straight to a string or
 * stored in a tree. The text half keeps its punctuation right with two flags, one for a pending
 * comma and one for a key just written. The tree half asks slot() where each value belongs, going
 * by the stack of open containers and the last key. The caller must pair each begin with its end
 * and give a key before every value inside an object.
 */
#include "brenk_common/utils/json_writer.h"

#include <QStringEncoder>
#include <array>
#include <charconv>
#include <cmath>

namespace brenk {

// ---- Text

void JsonTextWriter::beforeValue() {
  // key() has already written any comma, so its value must not add another. In {"a":1,"b":2} the
  // comma comes from key("b"), and the 2 only clears this flag.
  if (afterKey_) {
    afterKey_ = false;
  } else if (needsComma_) {
    out_ += ',';
  }
}

void JsonTextWriter::beginObject() {
  beforeValue();
  out_ += '{';
  needsComma_ = false;
}

void JsonTextWriter::endObject() {
  out_ += '}';
  // One flag serves every depth: a closed container is itself a finished value, so whatever
  // follows it in the parent needs a comma.
  needsComma_ = true;
}

void JsonTextWriter::beginArray() {
  beforeValue();
  out_ += '[';
  needsComma_ = false;
}

void JsonTextWriter::endArray() {
  out_ += ']';
  needsComma_ = true;
}

void JsonTextWriter::key(std::string_view name) {
  if (needsComma_) out_ += ',';
  writeEscaped(name);
  out_ += ':';
  afterKey_ = true;
}

void JsonTextWriter::null() {
  beforeValue();
  out_ += "null";
  needsComma_ = true;
}

void JsonTextWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
  needsComma_ = true;
}

void JsonTextWriter::integer(std::int64_t value) {
  beforeValue();
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion
  // always fits.
  std::array<char, 24> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out_.append(digits.data(), written.ptr);
  needsComma_ = true;
}

void JsonTextWriter::number(double value) {
  beforeValue();
  // JSON has no form for NaN or infinity, and the conversion below takes finite values only.
  if (!std::isfinite(value)) {
    out_ += "null";
  } else {
    // The serialiser's own shortest round-trip form, so the text matches a dumped tree.
    std::array<char, 64> digits{};
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    out_.append(digits.data(), end);
  }
  needsComma_ = true;
}

void JsonTextWriter::string(std::string_view utf8) {
  beforeValue();
  writeEscaped(utf8);
  needsComma_ = true;
}

void JsonTextWriter::string(QStringView text) {
  beforeValue();
  QStringEncoder encoder(QStringEncoder::Utf8);
  // requiredSpace() is an upper bound, so the true length is taken from the end pointer
  // afterwards.
  scratch_.resize(static_cast<std::size_t>(encoder.requiredSpace(text.size())));
  char* end = encoder.appendToBuffer(scratch_.data(), text);
  writeEscaped(std::string_view(scratch_.data(), static_cast<std::size_t>(end - scratch_.data())));
  needsComma_ = true;
}

void JsonTextWriter::value(const Json& tree) {
  beforeValue();
  nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out_), ' ');
  serializer.dump(tree, false, false, 0);
  needsComma_ = true;
}

// Quotes and escapes as the serialiser does without ASCII escaping: the quote, the backslash and
// the control characters, the common ones by letter and the others as \u00XX.
void JsonTextWriter::writeEscaped(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  // Start of the stretch not yet copied; it goes out in one append when an escape interrupts it.
  // For a"b the quote at 1 flushes a and moves run to 2, and the append after the loop writes b.
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Unsigned, so that the bytes of multi-byte UTF-8 characters (0x80 and up) compare above 0x20
    // and pass through unchanged.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out_.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (byte) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\r':
        out_ += "\\r";
        break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]};
        out_.append(escaped, sizeof escaped);
      }
    }
  }
  out_.append(utf8.data() + run, utf8.size() - run);
  out_ += '"';
}

// ---- Tree

Json& JsonTreeWriter::slot() {
  if (open_.empty()) return root_;
  Json& container = *open_.back();
  if (container.is_array()) {
    container.push_back(nullptr);
    return container.back();
  }
  return container[key_];
}

// Room for every field of the widest record: an object's entries (a constant key beside its value)
// are copied, not moved, when its list grows, nested values and all.
constexpr std::size_t kJsonTreeObjectRoom = 64;

void JsonTreeWriter::beginObject() {
  Json& target = slot();
  target = Json::object();
  target.get_ref<Json::object_t&>().reserve(kJsonTreeObjectRoom);
  // The pointer stays valid while this container is open, because slot() adds only to the
  // innermost one and so the parent's list cannot grow meanwhile.
  open_.push_back(&target);
}

void JsonTreeWriter::endObject() { open_.pop_back(); }

void JsonTreeWriter::beginArray() {
  Json& target = slot();
  target = Json::array();
  open_.push_back(&target);
}

void JsonTreeWriter::endArray() { open_.pop_back(); }

// One key is enough for all depths: a container is placed under its key before the keys inside it
// overwrite this.
void JsonTreeWriter::key(std::string_view name) { key_.assign(name); }

void JsonTreeWriter::null() { slot() = nullptr; }

void JsonTreeWriter::boolean(bool value) { slot() = value; }

void JsonTreeWriter::integer(std::int64_t value) { slot() = value; }

void JsonTreeWriter::number(double value) { slot() = value; }

void JsonTreeWriter::string(std::string_view utf8) { slot() = std::string(utf8); }

void JsonTreeWriter::string(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  slot() = std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void JsonTreeWriter::value(const Json& tree) { slot() = tree; }

}  // namespace brenk
