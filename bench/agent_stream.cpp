// An agent event stream of 20,000 recorded events (tokens and state diffs): the whole client
// side (line splitting, event assembly, parsing into typed events) next to the line splitting
// alone and a bare JSON parse of the same data, in one run. Each reports events per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "brenk_common/api/event_stream_line_reader.h"
#include "brenk_common/services/chat/go_agent_event_assembler.h"

namespace {

constexpr int kEvents = 20000;

struct Recording {
  std::string body;               // the stream as it went over the wire
  std::vector<std::string> data;  // each event's data text
};

const Recording& recording() {
  static const Recording r = [] {
    Recording out;
    std::string text;
    for (int i = 0; i < kEvents; ++i) {
      std::string data;
      if (i % 4 == 3) {
        text += "roof ";
        data = brenk::Json{{"session_id", "s1"},
                           {"content", std::to_string(i)},
                           {"state_diff",
                            {{"status", "processing"},
                             {"agent_status", "streaming"},
                             {"streaming_text", text.substr(text.size() > 400 ? text.size() - 400 : 0)}}}}
                   .dump();
        out.body += "id: " + std::to_string(i + 1) + "\nevent: state_changed\ndata: " + data + "\n\n";
      } else {
        data = brenk::Json{{"session_id", "s1"}, {"content", "tok" + std::to_string(i) + " "}}.dump();
        out.body += "id: " + std::to_string(i + 1) + "\nevent: token\ndata: " + data + "\n\n";
      }
      out.data.push_back(std::move(data));
    }
    return out;
  }();
  return r;
}

// Fed in chunks the size a socket read gives.
template <typename OnLine>
void splitLines(const std::string& body, OnLine onLine) {
  brenk::EventStreamLineReader reader;
  constexpr size_t kChunk = 16384;
  for (size_t at = 0; at < body.size(); at += kChunk) {
    for (const auto& line : reader.feed(std::string_view(body).substr(at, kChunk))) onLine(line);
  }
  for (const auto& line : reader.finish()) onLine(line);
}

void BM_WholeClientSide(benchmark::State& state) {
  const Recording& r = recording();
  for (auto _ : state) {
    brenk::GoAgentEventAssembler assembler;
    int parsed = 0;
    splitLines(r.body, [&](const std::string& line) {
      const auto step = assembler.feedLine(QString::fromStdString(line));
      if (step.event) {
        benchmark::DoNotOptimize(brenk::parseAssembledEvent(*step.event, QStringLiteral("s1")));
        ++parsed;
      }
    });
    if (parsed != kEvents) state.SkipWithError("events were lost");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.body.size()));
}
BENCHMARK(BM_WholeClientSide)->Unit(benchmark::kMillisecond);

void BM_LineReaderOnly(benchmark::State& state) {
  const Recording& r = recording();
  for (auto _ : state) {
    size_t lines = 0;
    splitLines(r.body, [&](const std::string& line) { lines += line.empty(); });
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.body.size()));
}
BENCHMARK(BM_LineReaderOnly)->Unit(benchmark::kMillisecond);

void BM_BareJsonParse(benchmark::State& state) {
  const Recording& r = recording();
  for (auto _ : state) {
    for (const std::string& data : r.data) benchmark::DoNotOptimize(brenk::Json::parse(data));
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
