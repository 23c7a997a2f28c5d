#pragma once

#include <QCoroTask>
#include <memory>
#include <string>

#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/api/api_test_fixture.h"

namespace testsupport {

// A typed client's test that also keeps the log buffer of the test for inspection (what a call
// logs, and that a secret it carries is never among it).
class LoggedApiClientTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    logs_ = std::make_unique<ScopedLogBuffer>();
  }
  void TearDown() override {
    logs_.reset();
    ApiClientTest::TearDown();
  }

  // The buffered log records whose text mentions `needle` anywhere.
  int logRecordsContaining(const std::string& needle) const {
    int n = 0;
    for (const auto& record : (*logs_)->bufferedRecords()) {
      if (record.dump().find(needle) != std::string::npos) ++n;
    }
    return n;
  }

  // The text form of the failure the task ends with, or "no failure".
  template <typename T>
  std::string failureText(QCoro::Task<T> task) {
    const QString text = failure(std::move(task));
    return text.isEmpty() ? std::string("no failure") : text.toStdString();
  }

  std::unique_ptr<ScopedLogBuffer> logs_;
};

}  // namespace testsupport
