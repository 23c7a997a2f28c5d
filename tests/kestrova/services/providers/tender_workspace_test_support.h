#pragma once

#include <QSignalSpy>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "holder_test_support.h"
#include "kestrova/services/providers/tender_assessment_provider.h"
#include "tests/brenk_common/logging/log_test_support.h"

namespace testsupport {

// A document workspace against the stand-in: a signed-in account, short timers, the storage
// client, the log buffer kept for inspection, and helpers to store assessments, files and line
// items. The stand-in's processing simulation is off unless a test turns it on.
class TenderWorkspaceTest : public HolderTest {
 protected:
  // Handed to the timings provider in SetUp in this order, polling first and highlight second.
  // Tests can wait in terms of these constants.
  static constexpr std::chrono::milliseconds kPoll{40};
  static constexpr std::chrono::milliseconds kHighlight{300};

  void SetUp() override {
    HolderTest::SetUp();
    logs_ = std::make_unique<ScopedLogBuffer>();
    standin().processing().setEnabled(false);
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
    openStorage();
    // Set before a test body can open a workspace, so controllers are created with the short
    // timings in place.
    container().set(kestrova::tenderAssessmentTimingsProvider, kestrova::TenderAssessmentTimings{kPoll, kHighlight});
  }
  // Subscriptions are dropped while the container still exists, and the log buffer goes last so
  // that it still receives what the base teardown logs.
  void TearDown() override {
    holds_.clear();
    HolderTest::TearDown();
    logs_.reset();
  }

  void putAssessment(const std::string& id, std::optional<std::string> status = std::nullopt) {
    brenk::Json doc{{"id", id}, {"name", "Tender " + id}, {"category", "TENDERASSESSMENT"}};
    // Without a status the key is left out of the document altogether, not stored as null.
    if (status) doc["status"] = *status;
    standin().store().put("assessments", id, doc);
  }
  void putFile(const std::string& assessment, const std::string& id, const std::string& status = "SUCCEEDED",
               std::optional<std::string> summary = std::nullopt) {
    brenk::Json file{{"id", id}, {"name", id + ".pdf"}, {"status", status}, {"assessment", {{"id", assessment}}}};
    if (summary) file["summary"] = *summary;
    standin().store().put("assessment-files", id, file);
  }
  // Reads the stored file and writes it back, so its other fields survive. A failed ASSERT_TRUE
  // returns from this helper alone; the calling test carries on unless it checks for the failure.
  // The same holds for setAssessmentStatus.
  void setFileStatus(const std::string& id, const std::string& status) {
    auto file = standin().store().get("assessment-files", id);
    ASSERT_TRUE(file);
    (*file)["status"] = status;
    standin().store().put("assessment-files", id, *file);
  }
  void setAssessmentStatus(const std::string& id, const std::string& status) {
    auto doc = standin().store().get("assessments", id);
    ASSERT_TRUE(doc);
    (*doc)["status"] = status;
    standin().store().put("assessments", id, *doc);
  }
  // Stored under the file's own id, separately from the summary field that putFile can place on
  // the file document.
  void putFileSummary(const std::string& assessment, const std::string& fileId, const std::string& text) {
    standin().store().put("file-summaries", fileId,
                          brenk::Json{{"id", fileId}, {"assessment", {{"id", assessment}}}, {"summary", text}});
  }
  void putLineItem(const std::string& assessment, const std::string& id, std::optional<std::string> parent = {}) {
    brenk::Json item{{"id", id}, {"name", "Item " + id}, {"assessment", {{"id", assessment}}}};
    // The parent is a reference by id, and nothing here checks that such an item has been stored.
    if (parent) item["parentLineItem"] = brenk::Json{{"id", *parent}};
    standin().store().put("line-items", id, item);
  }

  // Each call adds a subscription that lasts until TearDown, so the returned reference can be used
  // for the rest of the test without the caller holding anything.
  kestrova::TenderAssessmentController& workspace(const std::string& id) {
    const auto member = kestrova::tenderAssessmentControllerProvider(QString::fromStdString(id));
    holds_.push_back(container().subscribe(member));
    return container().notifier(member);
  }
  // Returns after the load has finished. A test that wants to watch the loading itself should take
  // the controller from workspace() and start the load on its own.
  kestrova::TenderAssessmentController& loaded(const std::string& id) {
    kestrova::TenderAssessmentController& controller = workspace(id);
    run(controller.loadAssessment(brenk::Assessment(QString::fromStdString(id))));
    return controller;
  }

  // The buffered log records whose text mentions `needle`.
  int logged(const std::string& needle) const {
    // Adds one per matching record, so a record that mentions the text twice still counts once.
    int n = 0;
    for (const auto& record : (*logs_)->bufferedRecords()) n += record.dump().find(needle) != std::string::npos;
    return n;
  }

  // Keeps the order of the list, so a comparison with the result checks order as well as content.
  // The overload below does the same for line items.
  static std::vector<std::string> idsOf(const QList<std::shared_ptr<brenk::AssessmentFile>>& files) {
    std::vector<std::string> ids;
    for (const auto& file : files) ids.push_back(file->id.toStdString());
    return ids;
  }
  static std::vector<std::string> idsOf(const QList<std::shared_ptr<brenk::LineItem>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item->id.toStdString());
    return ids;
  }

  std::unique_ptr<ScopedLogBuffer> logs_;
  std::vector<brenk::ProviderSubscription> holds_;
};

}  // namespace testsupport
