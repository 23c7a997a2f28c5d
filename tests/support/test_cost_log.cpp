/*
 * Appends tab-separated lines with wall and CPU milliseconds to a file named by an environment
 * variable: one for each finished test and one for the whole process. A test listener reads both
 * clocks when a test starts and logs the differences when it ends. Without the variable no
 * listener is added.
 */
#include "tests/support/test_cost_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

namespace {

double wallMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Counts the CPU time of all the process's threads. Sleeping adds nothing, so a test that mostly
// waits shows a high wall time and a low CPU time.
double processCpuMilliseconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

class TestCostLog final : public ::testing::EmptyTestEventListener {
 public:
  TestCostLog(std::string path, std::string executable)
      : path_(std::move(path)), executable_(std::move(executable)), processWall_(wallMilliseconds()) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    testWall_ = wallMilliseconds();
    testCpu_ = processCpuMilliseconds();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    append("test", std::string(info.test_suite_name()) + "." + info.name(), wallMilliseconds() - testWall_,
           processCpuMilliseconds() - testCpu_);
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    // The CPU clock starts with the process and needs no start value, while wall time runs from
    // this listener's construction.
    append("process", executable_, wallMilliseconds() - processWall_, processCpuMilliseconds());
  }

 private:
  void append(const char* kind, const std::string& name, double wall, double cpu) const {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "\t%.0f\t%.0f\n", wall, cpu);
    const std::string line = std::string(kind) + "\t" + name + numbers;
    // Append mode and a single write for the whole line let several test processes share the file
    // without overwriting each other's lines. If it cannot be opened, the line is dropped and the
    // tests go on.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
  }

  std::string path_;
  std::string executable_;
  double processWall_;
  double testWall_ = 0;
  double testCpu_ = 0;
};

}  // namespace

void installTestCostLog(const char* executable) {
  const char* path = std::getenv("KESTROVA_TEST_COST_LOG");
  if (!path || !*path) return;
  std::string name = executable ? executable : "";
  // Keeps only the file name: "build/tests/widgets_test" becomes "widgets_test".
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // ctest runs one executable once per folder with a filter: the filter tells those runs apart.
  const std::string filter = ::testing::GTEST_FLAG(filter);
  if (!filter.empty() && filter != "*") name += " " + filter;
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestCostLog(path, name));
}

}  // namespace testsupport
