// Reading and writing a large assessment answer: 200 images holding 2,000 line items in all.
// Reading is reported as a ratio to the raw parse of the same text, writing (the record streamed
// to text) as a ratio to the raw dump of the same parsed document.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "brenk_common/models/assessment.h"

namespace {

std::string makeAnswer() {
  brenk::Json images = brenk::Json::array();
  for (int i = 0; i < 200; ++i) {
    brenk::Json items = brenk::Json::array();
    for (int j = 0; j < 10; ++j) {
      const int n = i * 10 + j;
      items.push_back({{"id", "li-" + std::to_string(n)},
                       {"name", "Replace damaged roofing sheet " + std::to_string(n)},
                       {"description", "Remove and replace corrugated iron sheet, including fixings and flashing"},
                       {"lineItemType", "MATERIAL"},
                       {"status", "SUCCEEDED"},
                       {"unitPrice", 42.5 + j},
                       {"quantity", 3},
                       {"unit", "m2"},
                       {"margin", 0.2},
                       {"discount", 0.05},
                       {"createdAt", "2024-05-01T09:30:00.000Z"},
                       {"updatedAt", "2024-05-02T10:00:00.000Z"}});
    }
    images.push_back({{"id", "img-" + std::to_string(i)},
                      {"name", "Photo " + std::to_string(i)},
                      {"description", "North elevation, water staining below the gutter line"},
                      {"location", "Roof"},
                      {"status", "SUCCEEDED"},
                      {"createdAt", "2024-05-01T09:30:00.000Z"},
                      {"lineItems", std::move(items)}});
  }
  brenk::Json answer = {{"id", "assessment-1"},
                        {"name", "Storm damage, 12 Harbour Road"},
                        {"status", "DRAFT"},
                        {"category", "DAMAGEASSESSMENT"},
                        {"labourRate", "65"},
                        {"materialRate", 100},
                        {"marginRate", 1.3},
                        {"currency", "NZD"},
                        {"createdAt", "2024-05-01T09:30:00.000Z"},
                        {"images", std::move(images)}};
  return answer.dump();
}

const std::string& answerText() {
  static const std::string text = makeAnswer();
  return text;
}

void BM_RawParse(benchmark::State& state) {
  const std::string& text = answerText();
  for (auto _ : state) benchmark::DoNotOptimize(brenk::Json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);

void BM_RawDump(benchmark::State& state) {
  const brenk::Json json = brenk::Json::parse(answerText());
  std::size_t written = 0;
  for (auto _ : state) {
    std::string text = json.dump();
    written = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}
BENCHMARK(BM_RawDump)->Unit(benchmark::kMillisecond);

void BM_ReadAssessment(benchmark::State& state) {
  const std::string& text = answerText();
  for (auto _ : state) {
    const brenk::Json json = brenk::Json::parse(text);
    benchmark::DoNotOptimize(brenk::Assessment::fromJson(json));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadAssessment)->Unit(benchmark::kMillisecond);

void BM_WriteAssessment(benchmark::State& state) {
  const brenk::Assessment assessment = brenk::Assessment::fromJson(brenk::Json::parse(answerText()));
  std::size_t written = 0;
  for (auto _ : state) {
    std::string text = assessment.toJsonText();
    written = text.size();
    benchmark::DoNotOptimize(text);
  }
  // The record writes every field it holds, so its text is longer than the answer it was read from.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}
BENCHMARK(BM_WriteAssessment)->Unit(benchmark::kMillisecond);


// The console report, keeping each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void ratio(const char* label, const std::string& measured, const std::string& baseline) const {
    const auto m = times_.find(measured);
    const auto b = times_.find(baseline);
    if (m == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("%-28s %.2fx\n", label, m->second / b->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // The allocator keeps what is freed and serves large blocks from its heap, so each benchmark
  // times its own work rather than the kernel handing out and taking back megabytes of fresh pages
  // (which otherwise dominates the figures, and not evenly).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.ratio("read / raw parse:", "BM_ReadAssessment", "BM_RawParse");
  reporter.ratio("write / raw dump:", "BM_WriteAssessment", "BM_RawDump");
  benchmark::Shutdown();
  return 0;
}
