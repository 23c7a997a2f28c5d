/*
 * Tells whether a JSON text stops in the middle of a value, without building that value. The
 * library's parser drives JsonEndFinder, which counts depth and notes where parsing failed;
 * endsEarly compares that place with the text's length, or asks endsOpen once the nesting limit is
 * passed.
 */
#include "brenk_common/utils/json_ends_early.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "brenk_common/utils/json_nesting.h"

namespace brenk::json {

namespace {

// Reads JSON without building it, no deeper than the reader's limit, and notes where it stopped.
class JsonEndFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    failedAt = position;
    return false;
  }

  std::optional<std::size_t> failedAt;
  bool tooDeep = false;

 private:
  bool enter() {
    // Counts before comparing, so kMaxNesting open levels still pass and the next one stops the
    // parse.
    if (++depth_ <= kMaxNesting) return true;
    tooDeep = true;
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

}  // namespace

bool endsEarly(std::string_view text) {
  JsonEndFinder finder;
  nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
  // Must come first: a stop made by enter is not reported through parse_error, so failedAt is
  // empty then.
  if (finder.tooDeep) return endsOpen(text);
  return finder.failedAt && *finder.failedAt >= text.size();
}

}  // namespace brenk::json
