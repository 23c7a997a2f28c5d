// Fuzz target of an agent event stream's client side: the input is a stream body, split into
// lines, gathered into events and parsed exactly as the stream client does. Bad events must only
// be dropped: nothing escapes but the parser's own failures, and every event kept is one the
// stream client would publish.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "brenk_common/api/event_stream_line_reader.h"
#include "brenk_common/services/chat/go_agent_event_assembler.h"

namespace {

void handle(brenk::GoAgentEventAssembler& assembler, const std::string& line) {
  const auto step = assembler.feedLine(QString::fromStdString(line));
  if (!step.event) return;
  if (step.event->type.isEmpty() || step.event->data.isEmpty()) std::abort();
  try {
    const brenk::GoAgentEvent event = brenk::parseAssembledEvent(*step.event, QStringLiteral("s1"));
    if (event.eventId < 0) std::abort();
  } catch (const std::exception&) {
    // A bad event is dropped; the stream goes on.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  brenk::EventStreamLineReader reader;
  brenk::GoAgentEventAssembler assembler(512);
  try {
    // Two chunks, cut where the first byte says.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    for (const auto& line : reader.feed(text.substr(0, cut))) handle(assembler, line);
    for (const auto& line : reader.feed(text.substr(cut))) handle(assembler, line);
    for (const auto& line : reader.finish()) handle(assembler, line);
  } catch (const brenk::MalformedUtf8Error&) {
    // A stream error: the client drops the stream.
  }
  if (assembler.dataLength() > 512 + 1) std::abort();
  if (auto rest = assembler.flushIncomplete()) {
    try {
      (void)brenk::parseAssembledEvent(*rest, QString());
    } catch (const std::exception&) {
    }
  }
  return 0;
}
