// Fuzz target of the event-stream line reader: the input is split into chunks at points chosen
// from its own bytes and fed piece by piece; the lines (or the failure) must be exactly those of
// feeding it whole, and every line must be free of line ends and within its cap.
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
  std::optional<std::string> failure;
};

Outcome readAll(std::string_view text, const std::vector<std::size_t>& cuts) {
  // Small caps so that inputs reach them too.
  brenk::EventStreamLineReader reader(64, 256);
  Outcome outcome;
  std::size_t start = 0;
  try {
    for (std::size_t cut : cuts) {
      for (auto& line : reader.feed(text.substr(start, cut - start))) outcome.lines.push_back(std::move(line));
      start = cut;
    }
    for (auto& line : reader.feed(text.substr(start))) outcome.lines.push_back(std::move(line));
    for (auto& line : reader.finish()) outcome.lines.push_back(std::move(line));
  } catch (const brenk::EventStreamError& error) {
    outcome.failure = error.what();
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
  if (whole.failure != chunked.failure) std::abort();
  if (!whole.failure) {
    if (whole.lines != chunked.lines) std::abort();
    for (const auto& line : whole.lines) {
      if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) std::abort();
      if (line.size() > 64) std::abort();
    }
  }
  return 0;
}
