#pragma once

#include <QObject>
#include <QSignalSpy>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/file_picker_lock.h"
#include "kestrova/services/chat/assessment_workspace_link.h"
#include "kestrova/services/chat/chat_view_tracker.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

namespace testsupport {

// The platform picker's place: answers from a script and keeps the requests.
class ScriptedChatPicker : public brenk::FilePicker {
 public:
  QList<std::optional<QList<brenk::PickedFile>>> answers;
  std::vector<brenk::FilePickRequest> requests;
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest request) override {
    requests.push_back(request);
    std::optional<QList<brenk::PickedFile>> answer;
    if (!answers.isEmpty()) answer = answers.takeFirst();
    co_return answer;
  }
};

// A workspace that has an assessment open, as the assessment adapter sees it.
class FakeWorkspaceLink : public kestrova::AssessmentWorkspaceLink {
 public:
  std::shared_ptr<brenk::Assessment> loaded;
  QList<std::shared_ptr<brenk::AssessmentFile>> workspaceFiles;
  QList<QList<std::shared_ptr<brenk::AssessmentImage>>> addedImages;
  QStringList indexed;
  std::vector<brenk::LineItemCitation> jumps;
  kestrova::CitationJumpResult jumpResult = kestrova::CitationJumpResult::lineItem;
  bool refuseIndexing = false;

  std::shared_ptr<brenk::Assessment> assessment() const override { return loaded; }
  QList<std::shared_ptr<brenk::AssessmentFile>> files() const override { return workspaceFiles; }
  void addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images) override {
    addedImages.append(images);
  }
  QCoro::Task<> indexFile(QString fileId) override {
    indexed << fileId;
    if (refuseIndexing) throw brenk::Error(QStringLiteral("the workspace refused"));
    co_return;
  }
  kestrova::CitationJumpResult jumpToCitation(const brenk::LineItemCitation& citation) override {
    jumps.push_back(citation);
    return jumpResult;
  }
};

// A signed-in account against the stand-in with the storage client, a scripted picker, the
// notifications and the log kept for inspection, and the views handed to adapters alive until a
// test says otherwise (the context is an opaque handle: nothing here draws).
class ChatAdapterTest : public HolderTest {
 protected:
  using Notice = std::pair<brenk::ChatNotifyLevel, QString>;

  void SetUp() override {
    HolderTest::SetUp();
    logs_ = std::make_unique<ScopedLogBuffer>();
    standin().processing().setEnabled(false);
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
    openStorage();
    picker_ = std::make_shared<ScriptedChatPicker>();
    brenk::FilePickerLock::setPicker(picker_);
    brenk::setChatNotifier([this](QWidget*, brenk::ChatNotifyLevel level, const QString& text) {
      notices_.emplace_back(level, text);
    });
    kestrova::setChatViewTracker([this](QWidget*) -> kestrova::ChatViewLiveness {
      return [alive = viewAlive_] { return *alive; };
    });
  }
  void TearDown() override {
    kestrova::setChatViewTracker({});
    brenk::setChatNotifier({});
    brenk::FilePickerLock::setPicker(nullptr);
    link_.reset();
    HolderTest::TearDown();
    logs_.reset();
  }

  // An opaque, never dereferenced view handle.
  QWidget* view() { return reinterpret_cast<QWidget*>(&viewHandle_); }

  void putAssessment(const std::string& id) {
    standin().store().put("assessments", id, brenk::Json{{"id", id}, {"name", "Assessment " + id}});
  }
  // Registers a workspace link for the assessment; loaded with the stand-in's record when `loaded`.
  FakeWorkspaceLink& registerWorkspace(const QString& assessmentId, bool loaded = true) {
    link_ = std::make_shared<FakeWorkspaceLink>();
    if (loaded) link_->loaded = std::make_shared<brenk::Assessment>(assessmentId);
    container().read(kestrova::assessmentWorkspaceLinksProvider)->registerLink(assessmentId, link_);
    return *link_;
  }
  void pick(QList<brenk::PickedFile> files) { picker_->answers.append(std::optional<QList<brenk::PickedFile>>(std::move(files))); }

  QStringList loggedMessages() const {
    QStringList out;
    for (const brenk::Json& record : (*logs_)->bufferedRecords()) {
      if (record.contains("message") && record["message"].is_string()) {
        out << QString::fromStdString(record["message"].get<std::string>());
      }
    }
    return out;
  }
  // Whether a message was logged that starts with `text`.
  bool logged(const QString& text) const {
    const QStringList messages = loggedMessages();
    return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(text); });
  }

  static brenk::PickedFile pickedFile(const QString& name, const QByteArray& bytes) {
    brenk::PickedFile f;
    f.name = name;
    f.bytes = bytes;
    f.size = bytes.size();
    return f;
  }

  std::unique_ptr<ScopedLogBuffer> logs_;
  std::shared_ptr<ScriptedChatPicker> picker_;
  std::shared_ptr<FakeWorkspaceLink> link_;
  std::vector<Notice> notices_;
  std::shared_ptr<bool> viewAlive_ = std::make_shared<bool>(true);
  int viewHandle_ = 0;
};

}  // namespace testsupport
