#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "brenk_common/utils/json.h"

namespace recordtest {

inline brenk::Json parse(std::string_view text) { return brenk::json::parse(text); }
inline std::string dump(const brenk::Json& value) { return value.dump(); }

// A JSON text that a reader must refuse, and the kind of failure it must raise.
enum class Failure { type, format };

struct FailingCase {
  const char* json;
  Failure failure;
};

// Runs `read` on every case and checks the kind of failure.
template <typename Read>
void expectFailures(std::initializer_list<FailingCase> cases, Read read) {
  for (const auto& c : cases) {
    const brenk::Json input = parse(c.json);
    if (c.failure == Failure::type) {
      EXPECT_THROW(read(input), brenk::TypeError) << c.json;
    } else {
      EXPECT_THROW(read(input), brenk::FormatError) << c.json;
    }
  }
}

// A reader's output written again: the JSON text `toJson` gives for the record read from `in`.
struct RoundTrip {
  const char* in;
  const char* out;
};

}  // namespace recordtest
