#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/markdown_text_controller.h"

class QLabel;
class QVBoxLayout;

namespace vorta {

class MarkdownEditor;

// What the description saves of one body share, also with the save started when the body goes:
// the latest text of the input, whether a write is on its way and whether another is queued.
struct DescriptionSaveState {
  QString pendingText;
  bool saving = false;
  bool queued = false;
};

// Writes the description when `text` (trimmed) differs from the stored one without its block:
// the text followed by the stored block, the block alone for an emptied text that leaves one,
// or the removal of the description when no block field is left. One write at a time; changes
// during a write lead to exactly one follow-up with the latest text. Failures reach the caller.
QCoro::Task<> saveDescriptionIfDirty(std::shared_ptr<DescriptionSaveState> state,
                                     QPointer<IssueDetailNotifier> notifier, QString text,
                                     std::optional<QString> currentDescription);

// The middle block of an issue's page: its description (rendered, or edited in place with
// autosave after the last change, on "Save" and when the body goes) and its children.
class TaskDetailBody : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kAutosaveDelay{600};

  TaskDetailBody(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                 std::shared_ptr<brenk::LineItem> issue, QString projectId, QWidget* parent = nullptr,
                 std::chrono::milliseconds autosaveDelay = kAutosaveDelay);
  ~TaskDetailBody() override;

  // A newer record of the issue: the text follows its description unless it is being edited.
  void setIssue(std::shared_ptr<brenk::LineItem> issue);
  const std::shared_ptr<brenk::LineItem>& issue() const { return issue_; }

  bool isEditing() const { return editing_; }
  void startEditing();
  // Shows the stored description again; nothing is written.
  void cancelEditing();
  // Writes a changed text and leaves editing once the write succeeded.
  void save();
  // Opens the create-task form under the issue when its type takes children and the project
  // list has loaded; the created issue joins the children and the issue reloads.
  void createSubtask();

  MarkdownTextController* descriptionInput() { return &input_; }
  MarkdownEditor* editor() const { return editor_; }
  const QTimer& autosaveTimer() const { return debounce_; }

 private:
  void onInputChanged(const QString& text);
  void rebuildDescription();
  void rebuildChildren();
  void reseedInput(const QString& text);
  IssueDetailNotifier* notifier() const;

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString projectId_;
  MarkdownTextController input_;
  std::shared_ptr<DescriptionSaveState> saveState_ = std::make_shared<DescriptionSaveState>();
  QTimer debounce_;
  bool editing_ = false;
  bool suppress_ = false;
  QVBoxLayout* description_ = nullptr;
  QVBoxLayout* children_ = nullptr;
  MarkdownEditor* editor_ = nullptr;
};

}  // namespace vorta
