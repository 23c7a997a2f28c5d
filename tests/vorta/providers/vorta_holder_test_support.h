#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brenk_common/providers/providers.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

namespace testsupport {

// The module's holders against the stand-in: Ann signed in (service id "ann"), her projects and
// their issues put straight into the stand-in's store.
class VortaHolderTest : public HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "ann", brenk::Json{{"firstName", "Ann"}, {"lastName", "Lee"}});
  }
  void TearDown() override {
    holds_.clear();
    HolderTest::TearDown();
  }

  // A project of the module on which Ann holds `role`.
  void putProject(const std::string& id, brenk::Json extra = brenk::Json::object(), const std::string& role = "OWNER") {
    brenk::Json doc{{"id", id}, {"name", "Project " + id}, {"category", "PROJECTMANAGEMENT"}, {"status", "IN_PROGRESS"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
    standin().store().put("assessments", id, doc);
    standin().store().put("assessment-user-roles", "role-" + id,
                          brenk::Json{{"id", "role-" + id}, {"user", {{"id", "ann"}}}, {"role", role},
                                      {"assessment", {{"id", id}}}, {"status", "ACTIVE"}});
  }
  // An issue of `project`; `extra` adds or replaces fields ("parentLineItem": {"id": ...}, ...).
  void putIssue(const std::string& project, const std::string& id, brenk::Json extra = brenk::Json::object()) {
    brenk::Json doc{{"id", id}, {"name", "Issue " + id}, {"lineItemType", "TASK"}, {"status", "BACKLOG"},
                    {"assessment", {{"id", project}}}, {"assignedUser", brenk::Json::array({{{"id", "ann"}}})}};
    for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
    standin().store().put("line-items", id, doc);
  }

  // Keeps the holder watched for the rest of the test.
  template <typename P>
  void watch(const P& provider) {
    holds_.push_back(container().subscribe(provider));
  }
  // The data of an asynchronous holder once it settles (a failure fails the test).
  template <typename P>
  auto dataOf(const P& provider) {
    const auto value = settled(provider);
    EXPECT_FALSE(value.hasError()) << value.errorText().toStdString();
    using V = std::decay_t<decltype(*value.valueOrNull())>;
    return value.hasValue() ? *value.valueOrNull() : V();
  }
  // The JSON bodies of the requests of `method` to exactly `path`, in order.
  std::vector<brenk::Json> bodies(const std::string& method, const std::string& path) {
    std::vector<brenk::Json> out;
    for (const auto& r : requests(method, path)) out.push_back(r.jsonBody());
    return out;
  }
  // The requests to the module's paths (and to storage) in order, as "METHOD path".
  std::vector<std::string> moduleCalls(std::size_t from = 0) {
    std::vector<std::string> out;
    const auto all = standin().requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].path.rfind("/go-api/", 0) == 0) out.push_back(all[i].method + " " + all[i].path);
    }
    return out;
  }

  std::vector<brenk::ProviderSubscription> holds_;
};

}  // namespace testsupport
