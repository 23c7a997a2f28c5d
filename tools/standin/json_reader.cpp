#include "tools/standin/json_reader.h"

namespace standin {

using ReadJson = nlohmann::ordered_json;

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
  return ReadJson::parse(text.begin(), text.end(), limitNesting);
}

ReadJson parseJsonOrDiscarded(std::string_view text) {
  try {
    return parseJson(text);
  } catch (const ReadJson::exception&) {
    return ReadJson(ReadJson::value_t::discarded);
  }
}

}  // namespace standin
