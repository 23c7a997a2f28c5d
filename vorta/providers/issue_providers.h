#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace vorta {

using IssueList = QList<std::shared_ptr<brenk::LineItem>>;

// Where a dragged issue lands beside its target sibling.
enum class IssueDropPosition { above, below };

// Order keys are spaced this far apart when given in bulk.
inline constexpr qint64 kOrderKeyStep = 1000;

// One project's issues in the service's order, with creation, updates, drag-and-drop ordering
// and re-parenting. Updates copy the reply into the record the caller passed (only the fields
// the reply sets) and put the reply itself into the list. Failures reach the caller; the list
// stays as it was before the failed step (order keys saved by earlier steps stay saved).
class IssueNotifier : public brenk::AsyncController<IssueList> {
 public:
  explicit IssueNotifier(QString projectId) : projectId_(std::move(projectId)) {}
  const QString& projectId() const { return projectId_; }

  QCoro::Task<IssueList> build(brenk::Ref& ref) override;
  QCoro::Task<> refresh();

  // Status "BACKLOG"; assignees: the given list unchanged (even an empty one), else the signed-in
  // user alone, else nobody. The created issue is appended to the list.
  QCoro::Task<std::shared_ptr<brenk::LineItem>> createIssue(
      QString lineItemType, QString name, std::shared_ptr<brenk::LineItem> parent,
      std::shared_ptr<brenk::Assessment> project, std::optional<brenk::DateTime> dueDate,
      std::optional<brenk::DateTime> startDate, std::optional<QString> description = std::nullopt,
      std::optional<QList<std::shared_ptr<brenk::User>>> assignedUsers = std::nullopt);
  // Sends {"set": set} (plus "remove" when given). Changes of status, priority, assignees or
  // dates make My Tasks and Today's Tasks fetch again.
  QCoro::Task<std::shared_ptr<brenk::LineItem>> updateIssue(std::shared_ptr<brenk::LineItem> issue, brenk::Json set,
                                                             std::optional<brenk::Json> removeInput = std::nullopt);
  // Places `dragged` above or below `target` among the target's siblings: one key between the
  // neighbours, or the siblings renumbered one request after another when there is no room;
  // then the dragged issue's parent is fixed when it moved to another parent.
  QCoro::Task<> reorderIssue(std::shared_ptr<brenk::LineItem> dragged, std::shared_ptr<brenk::LineItem> target,
                             IssueDropPosition position);
  // Makes `issue` a child of `newParent`.
  QCoro::Task<> reparentIssue(std::shared_ptr<brenk::LineItem> issue, std::shared_ptr<brenk::LineItem> newParent);

  // The loaded issues whose effective parent is `parentId` (none: the top level), by order key
  // with keyless issues last. An issue whose parent is not loaded counts as top level.
  IssueList siblingsOf(const std::optional<QString>& parentId) const;

 private:
  QCoro::Task<IssueList> fetch(brenk::Ref& ref);
  IssueList currentList() const;
  void publish(IssueList issues);
  void replaceInList(const std::shared_ptr<brenk::LineItem>& issue);
  QCoro::Task<> fixParentAfterDrop(std::shared_ptr<brenk::LineItem> dragged, std::optional<QString> parentId);

  QString projectId_;
};

// One issue loaded on its own for the detail screens; none when not loaded.
class IssueDetailNotifier : public brenk::AsyncController<std::shared_ptr<brenk::LineItem>> {
 public:
  explicit IssueDetailNotifier(QString issueId) : issueId_(std::move(issueId)) {}

  QCoro::Task<std::shared_ptr<brenk::LineItem>> build(brenk::Ref& ref) override;
  // Fetches again without a loading phase; watchers are told even when nothing changed.
  QCoro::Task<> refresh();
  // Sends the update for the loaded issue (nothing when none is loaded) and publishes the reply.
  // Every project's issue list and the former parent's detail reload; My Tasks and Today's Tasks
  // reload for status, priority and assignee changes (not for dates).
  QCoro::Task<> updateField(brenk::Json set, std::optional<brenk::Json> removeInput = std::nullopt);

 private:
  QString issueId_;
};

// Both are kept for the run.
extern const brenk::ControllerProviderFamily<IssueNotifier, QString> issueProvider;
extern const brenk::ControllerProviderFamily<IssueDetailNotifier, QString> issueDetailProvider;

// Who a new issue is assigned to: the given list unchanged (even an empty one), else the
// signed-in user alone, else nobody.
QList<std::shared_ptr<brenk::User>> issueAssignees(const std::optional<QList<std::shared_ptr<brenk::User>>>& given,
                                                   const std::shared_ptr<brenk::User>& signedIn);
// The body of a new issue, in this key order: "name", "lineItemType", "description" (when not
// empty), "status" "BACKLOG", "assignedUser" (when any), "timeStart", "timeEnd" (UTC), "parentLineItem".
brenk::Json newIssueBody(const QString& lineItemType, const QString& name, const std::shared_ptr<brenk::LineItem>& parent,
                         const std::optional<brenk::DateTime>& dueDate, const std::optional<brenk::DateTime>& startDate,
                         const std::optional<QString>& description, const QList<std::shared_ptr<brenk::User>>& assignees);

// Whether an update through the project's list changes what My Tasks and Today's Tasks show.
bool updateChangesTaskLists(const brenk::Json& set, const std::optional<brenk::Json>& remove);
// The same for an update through the issue's detail, where dates do not count.
bool detailUpdateChangesTaskLists(const brenk::Json& set, const std::optional<brenk::Json>& remove);

}  // namespace vorta
