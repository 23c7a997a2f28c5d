// Fuzz target of the event-stream line reader: the input is split into chunks at points chosen
// from its own bytes and fed piece by piece; the lines (or the failure) must be exactly those of
// feeding it whole, and every line must be free of line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brenk_common/api/event_stream_line_reader.h"

namespace {

struct Outcome {
  std::vector<std::string> lines;
  std::optional<std::size_t> failedAt;
};

Outcome readAll(std::string_view text, const std::vector<std::size_t>& cuts) {
  brenk::EventStreamLineReader reader;
  Outcome outcome;
  std::size_t start = 0;
  try {
    for (std::size_t cut : cuts) {
      for (auto& line : reader.feed(text.substr(start, cut - start))) outcome.lines.push_back(std::move(line));
      start = cut;
    }
    for (auto& line : reader.feed(text.substr(start))) outcome.lines.push_back(std::move(line));
    for (auto& line : reader.finish()) outcome.lines.push_back(std::move(line));
  } catch (const brenk::MalformedUtf8Error& error) {
    outcome.failedAt = error.offset();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chunk length pattern; the rest is the stream.
  const unsigned step = 1 + data[0] % 7;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::size_t> cuts;
  for (std::size_t at = step; at < text.size(); at += step + (at % 3)) cuts.push_back(at);

  const Outcome whole = readAll(text, {});
  const Outcome chunked = readAll(text, cuts);
  if (whole.failedAt != chunked.failedAt) std::abort();
  if (!whole.failedAt) {
    if (whole.lines != chunked.lines) std::abort();
    for (const auto& line : whole.lines) {
      if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) std::abort();
    }
  }
  return 0;
}
