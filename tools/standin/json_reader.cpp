#include "tools/standin/json_reader.h"

#include <cstddef>
#include <iterator>

namespace standin {

using ReadJson = nlohmann::ordered_json;

namespace {

// A position in the text read, as a type of this file's own: the parser's code is made for it
// here, compiled with optimisation (see the CMakeLists), and is not shared with, or replaced at
// link time by, the unoptimised copies that other files make for plain character pointers.
class JsonTextCursor {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  JsonTextCursor() = default;
  explicit JsonTextCursor(const char* at) : at_(at) {}
  reference operator*() const { return *at_; }
  JsonTextCursor& operator++() {
    ++at_;
    return *this;
  }
  JsonTextCursor operator++(int) {
    JsonTextCursor was = *this;
    ++at_;
    return was;
  }
  bool operator==(const JsonTextCursor& other) const { return at_ == other.at_; }
  bool operator!=(const JsonTextCursor& other) const { return at_ != other.at_; }

 private:
  const char* at_ = nullptr;
};

}  // namespace

ReadJson parseJson(std::string_view text) {
  // The parser keeps its own stack (no recursion); the limit stops it before a too deep value
  // exists at all.
  const ReadJson::parser_callback_t limitNesting = [](int depth, ReadJson::parse_event_t event, ReadJson&) {
    const bool opens = event == ReadJson::parse_event_t::object_start || event == ReadJson::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonNesting) {
      throw ReadJson::parse_error::create(
          113, 0, "JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels", nullptr);
    }
    return true;
  };
  return ReadJson::parse(JsonTextCursor(text.data()), JsonTextCursor(text.data() + text.size()), limitNesting);
}

ReadJson parseJsonOrDiscarded(std::string_view text) {
  try {
    return parseJson(text);
  } catch (const ReadJson::exception&) {
    return ReadJson(ReadJson::value_t::discarded);
  }
}

}  // namespace standin
