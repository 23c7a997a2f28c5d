#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/utils/date_time.h"
#include "vorta/widgets/create_form_submission.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brenk {
class ProgressRing;
}

namespace vorta {

class MarkdownEditor;
class MarkdownTextController;
class PendingFileChips;

// The form that creates one issue in a project, at the top level or under a parent: type, name,
// description, dates, assignees and files to attach. As a dialog (480 wide content) or as a
// full-window page with its own bar. "Create" creates the issue through the project's issue
// list, then uploads and links the files in order; once the issue exists, a failed link keeps
// the form open with that issue, and "Create" again links only the files not yet linked.
class CreateTaskDialog : public QWidget {
  Q_OBJECT
 public:
  CreateTaskDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project,
                   std::shared_ptr<brenk::LineItem> parentIssue, bool asPage, QWidget* parent = nullptr);

  // The types offered: the six planning types without a parent, else the parent's allowed children.
  static QList<brenk::LineItemType> allowedTypes(const std::shared_ptr<brenk::LineItem>& parentIssue);
  // "New task", or "Add " and the parent type's children label in lower case.
  static QString dialogTitle(const std::shared_ptr<brenk::LineItem>& parentIssue);
  // The dates button's text.
  static QString datesLabel(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& due);

  QString title() const;
  bool isPage() const { return asPage_; }
  brenk::LineItemType type() const { return type_; }
  void setType(brenk::LineItemType type);
  QLineEdit* nameField() const { return name_; }
  QComboBox* typeDropdown() const { return typeDropdown_; }
  QWidget* fixedTypeChip() const { return fixedTypeChip_; }
  QPushButton* createButton() const { return create_; }
  QPushButton* datesButton() const { return dates_; }
  MarkdownEditor* descriptionEditor() const { return descriptionEdit_; }
  QPushButton* assigneeButton() const { return assignee_; }
  QString assigneeText() const;
  // The users shown on the assignee button.
  QList<brenk::User> shownAssignees() const;
  void setPickedAssignees(QList<brenk::User> users);
  void unassign();
  void setDates(std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> due);
  QString description() const;
  void setDescription(const QString& text);
  void addPendingFiles(const QList<brenk::PickedFile>& files);
  QList<brenk::PickedFile> pendingFiles() const { return form_.pending; }
  bool isSubmitting() const { return form_.submitting; }
  std::shared_ptr<brenk::LineItem> createdIssue() const { return form_.created; }
  // The signed-in user first, then the project's members, each once.
  QList<brenk::User> projectUsers() const;

  void submit();

 signals:
  // The form is done: the created issue, or none when cancelled.
  void finished(std::shared_ptr<brenk::LineItem> issue);

 private:
  QWidget* buildForm();
  QCoro::Task<> runSubmit();
  QCoro::Task<> pickAssignees();
  QCoro::Task<> attachFiles();
  QCoro::Task<> pickDates();
  void refresh();
  std::shared_ptr<brenk::User> signedIn() const;

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Assessment> project_;
  std::shared_ptr<brenk::LineItem> parentIssue_;
  bool asPage_;
  QList<brenk::LineItemType> allowed_;
  brenk::LineItemType type_ = brenk::LineItemType::task;
  std::optional<brenk::DateTime> start_;
  std::optional<brenk::DateTime> due_;
  QList<brenk::User> picked_;
  bool touched_ = false;
  CreateFormState<brenk::LineItem> form_;

  QLabel* title_ = nullptr;
  QComboBox* typeDropdown_ = nullptr;
  QWidget* fixedTypeChip_ = nullptr;
  QLineEdit* name_ = nullptr;
  MarkdownTextController* descriptionText_ = nullptr;
  MarkdownEditor* descriptionEdit_ = nullptr;
  QPushButton* dates_ = nullptr;
  QToolButton* clearDates_ = nullptr;
  QPushButton* assignee_ = nullptr;
  QVBoxLayout* assigneeInner_ = nullptr;
  QToolButton* unassign_ = nullptr;
  QPushButton* attach_ = nullptr;
  PendingFileChips* fileChips_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* create_ = nullptr;
  brenk::ProgressRing* createSpinner_ = nullptr;
};

// The full-window page the form is shown in on a narrow window.
class FullWindowPageHost : public QWidget {
  Q_OBJECT
 public:
  explicit FullWindowPageHost(QWidget* window);
  void setContent(QWidget* content);

 signals:
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
};

// Opens the form for the project (under `parentIssue` when given): a full-window page on a
// window narrower than 900, else a modal dialog. The created issue, or none when closed
// without creating.
QCoro::Task<std::shared_ptr<brenk::LineItem>> showCreateTask(QWidget* context, brenk::ProviderContainer& container,
                                                           std::shared_ptr<brenk::Assessment> project,
                                                           std::shared_ptr<brenk::LineItem> parentIssue = nullptr);

}  // namespace vorta
