// Runs the fuzz target without libFuzzer: every corpus file, then random mutations of them, either
// a number of them or for a time (`make fuzz`). Usage: fuzz_NAME [-runs=N] [-max_total_time=S] FILE_OR_DIR...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  long runs = 10000;
  long seconds = 0;
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-runs=", 0) == 0) {
      runs = std::stol(arg.substr(6));
      continue;
    }
    if (arg.rfind("-max_total_time=", 0) == 0) {
      seconds = std::stol(arg.substr(16));
      continue;
    }
    // Other options are skipped, so an argument list written for libFuzzer can be passed
    // unchanged.
    if (arg[0] == '-') continue;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) files.push_back(entry.path());
    } else {
      files.emplace_back(arg);
    }
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // Every corpus input runs once unchanged, before any mutation, so a known bad file shows up
  // first.
  for (const auto& input : inputs) LLVMFuzzerTestOneInput(input.data(), input.size());
  // Without corpus files, one empty input takes their place; otherwise the modulo below would
  // divide by zero.
  if (inputs.empty()) inputs.emplace_back();
  // The seed is fixed, so the same inputs in the same order give the same mutations, and a failure
  // found with -runs can be repeated.
  std::mt19937 random(12345);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long run = 0;
  // A time above zero decides alone and the number of runs is then ignored.
  for (; seconds > 0 ? std::chrono::steady_clock::now() < deadline : run < runs; ++run) {
    // This is a copy: edits do not pile up from run to run, and each mutant is one to four edits
    // away from a corpus input.
    std::vector<uint8_t> data = inputs[random() % inputs.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (random() % 3) {
        case 0:
          if (!data.empty()) data[random() % data.size()] = static_cast<uint8_t>(random());
          break;
        case 1:
          // The new byte goes before an existing one; empty data has no such place, so it goes at
          // the start.
          data.insert(data.begin() + static_cast<long>(data.empty() ? 0 : random() % data.size()),
                      static_cast<uint8_t>(random()));
          break;
        default:
          if (!data.empty()) data.erase(data.begin() + static_cast<long>(random() % data.size()));
      }
    }
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("ran %zu corpus inputs and %ld mutations\n", inputs.size(), run);
  return 0;
}
