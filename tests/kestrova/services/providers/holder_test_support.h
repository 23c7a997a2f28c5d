#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/utils/json.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace testsupport {

// A state holder's test: the signed-in session against the stand-in, with accounts whose
// service records are known by their sign-in subject.
class HolderTest : public SessionTest {
 protected:
  // A pool user and the service's record of it (id `id`, the extra keys added).
  void addAccount(const char* email, const std::string& id, brenk::Json extra = brenk::Json::object()) {
    addPoolUser(email, brenk::Json::object());
    const auto pooled = standin().identity().userRecord(email);
    ASSERT_TRUE(pooled);
    extra["cognitoId"] = (*pooled)["sub"];
    addServiceUser(id, email, extra);
  }

  template <typename T>
  T run(QCoro::Task<T> task) {
    return runSync(std::move(task), std::chrono::seconds(20));
  }
  // The text form of the failure the task ends with, or "" when it succeeds.
  template <typename T>
  QString failure(QCoro::Task<T> task) {
    try {
      runSync(std::move(task), std::chrono::seconds(20));
    } catch (...) {
      return brenk::errorText(std::current_exception());
    }
    return {};
  }
  // The failure itself, for its kind and code.
  template <typename T>
  std::exception_ptr caught(QCoro::Task<T> task) {
    try {
      runSync(std::move(task), std::chrono::seconds(20));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }
  // The settled value of an asynchronous holder (its data or its error), watching it meanwhile.
  template <typename P>
  auto settled(const P& provider) {
    auto hold = container().subscribe(provider);
    EXPECT_TRUE(waitUntil([&] { return !container().read(provider).isLoading(); }));
    return container().read(provider);
  }
  std::size_t sent(const std::string& method, const std::string& path) { return requests(method, path).size(); }
  // Requests of `method` whose path matches the regular expression.
  std::size_t sentMatching(const std::string& method, const std::string& pathRegex) {
    const std::regex pattern(pathRegex);
    std::size_t n = 0;
    for (const auto& r : standin().requests()) n += r.method == method && std::regex_match(r.path, pattern);
    return n;
  }
};

}  // namespace testsupport
