#pragma once

#include <QObject>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "holder_test_support.h"
#include "kestrova/services/providers/assessment_detail_provider.h"

namespace testsupport {

// An open workspace against the stand-in: a signed-in account, short timers, the stand-in's
// processing simulation off (tests set statuses in the store), and helpers to store assessments,
// photos and their items.
class WorkspaceTest : public HolderTest {
 protected:
  using Calls = std::vector<std::string>;
  // Tests build their waits from this period: kPoll * 6, for example, is 300 ms.
  static constexpr std::chrono::milliseconds kPoll{50};
  static constexpr std::chrono::milliseconds kRemoval{40};

  void SetUp() override {
    HolderTest::SetUp();
    standin().processing().setEnabled(false);
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
    // The timings are set before a test opens its first workspace, so each controller starts with
    // the short periods.
    container().set(kestrova::assessmentDetailTimingsProvider, kestrova::AssessmentDetailTimings{kPoll, kRemoval});
  }
  void TearDown() override {
    // Subscriptions are released first, so that none outlives what the base class takes down.
    holds_.clear();
    HolderTest::TearDown();
  }

  void putAssessment(const std::string& id, const std::string& category = "DAMAGEASSESSMENT") {
    standin().store().put("assessments", id, brenk::Json{{"id", id}, {"name", "Assessment " + id}, {"category", category}});
  }
  void putImage(const std::string& assessment, const std::string& id, std::optional<std::string> location = {},
                std::optional<std::string> status = {}) {
    brenk::Json image{{"id", id}, {"name", "Photo " + id}, {"assessment", {{"id", assessment}}}};
    // No location leaves the field out, while an empty string stores an empty field; tests use
    // both.
    if (location) image["location"] = *location;
    if (status) image["status"] = *status;
    standin().store().put("assessment-images", id, image);
  }
  void setStatus(const std::string& imageId, const std::string& status) {
    // Changes the stored record and writes it back, so its other fields survive. A failed ASSERT
    // leaves this helper but not the test that called it.
    auto image = standin().store().get("assessment-images", imageId);
    ASSERT_TRUE(image);
    (*image)["status"] = status;
    standin().store().put("assessment-images", imageId, *image);
  }
  void putDamage(const std::string& assessment, const std::string& image, const std::string& id) {
    standin().store().put("damage-items", id,
                          brenk::Json{{"id", id},
                                      {"name", "Damage " + id},
                                      {"assessment", {{"id", assessment}}},
                                      {"assessmentImage", {{"id", image}}}});
  }
  void putLineItem(const std::string& assessment, const std::string& id, std::optional<std::string> image = {}) {
    brenk::Json item{{"id", id}, {"name", "Item " + id}, {"assessment", {{"id", assessment}}}};
    // Without a photo the item belongs to the assessment itself.
    if (image) item["assessmentImage"] = brenk::Json{{"id", *image}};
    standin().store().put("line-items", id, item);
  }

  // The workspace controller of an assessment, watched for the rest of the test.
  kestrova::AssessmentDetailController& workspace(const std::string& id) {
    const auto member = kestrova::assessmentDetailControllerProvider(QString::fromStdString(id));
    // Subscribing comes before taking the reference, so the controller is already being watched
    // when the caller gets it.
    holds_.push_back(container().subscribe(member));
    return container().notifier(member);
  }
  kestrova::AssessmentDetailController& loaded(const std::string& id) {
    kestrova::AssessmentDetailController& controller = workspace(id);
    // An Assessment with nothing but an id is enough to start the load; run returns when it has
    // finished.
    run(controller.loadAssessment(brenk::Assessment(QString::fromStdString(id))));
    return controller;
  }

  // "METHOD path[?imageId=...]" of the requests about assessments and their photos, in order.
  std::vector<std::string> workspaceCalls() {
    std::vector<std::string> calls;
    for (const auto& r : standin().requests()) {
      // rfind from position 0 is a prefix test. It matches both the assessments and the
      // assessment-images paths and drops the rest.
      if (r.path.rfind("/go-api/assessment", 0) != 0) continue;
      std::string call = r.method + " " + r.path;
      const std::string image = r.queryParam("imageId");
      // Only this parameter is kept, as it tells apart the damage item requests of different
      // photos.
      if (!image.empty()) call += "?imageId=" + image;
      calls.push_back(call);
    }
    return calls;
  }

  static std::vector<std::string> idsOf(const QList<std::shared_ptr<brenk::DamageItem>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item->id.toStdString());
    return ids;
  }
  static std::vector<std::string> idsOf(const QList<std::shared_ptr<brenk::LineItem>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item->id.toStdString());
    return ids;
  }
  static std::vector<std::string> idsOf(const QList<std::shared_ptr<brenk::AssessmentImage>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item->id.toStdString());
    return ids;
  }

  // Clearing this drops the watchers, which a test can also do early to see a controller go.
  std::vector<brenk::ProviderSubscription> holds_;
};

}  // namespace testsupport
