/*
 * Runs the pickers and the date editor for one issue and turns each answer into a write on that
 * issue's detail notifier. A picker coroutine waits for the answer, stops without writing when it
 * was dismissed or changes nothing, and otherwise hands `updateField` an object of values to set;
 * priority, assignees and dates can also pass an object of values to remove. `editDates` ends in
 * `saveDates`, which also serves callers that already hold an editor result. No failure is
 * swallowed, so it reaches whoever awaits the coroutine.
 */
#include "vorta/screens/issue_detail/issue_field_writes.h"

#include "vorta/providers/issue_providers.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/utils/assignee_diff.h"
#include "vorta/widgets/date_range_editor.h"
#include "vorta/widgets/issue_pickers.h"

namespace vorta {

namespace {

using brenk::Json;

// Looked up at each use: `pickAssignees` asks again for its refresh instead of keeping the
// reference across the write.
IssueDetailNotifier& issueDetailOf(const IssueWriteTarget& target) {
  return target.container->notifier(issueDetailProvider(target.issueId));
}

}  // namespace

QCoro::Task<> pickStatus(QWidget* anchor, IssueWriteTarget target, std::optional<brenk::ProcessingStatus> current) {
  const std::optional<brenk::ProcessingStatus> picked = co_await showStatusPicker(anchor, current);
  // With no current status, `current` is empty and differs from every picked value, so the first
  // pick is written.
  if (!picked || picked == current) co_return;
  Json set = Json::object();
  set["status"] = brenk::toWire(*picked).toStdString();
  co_await issueDetailOf(target).updateField(std::move(set));
}

QCoro::Task<> pickPriority(QWidget* anchor, IssueWriteTarget target, std::optional<QString> current) {
  const std::optional<PriorityPickerResult> picked = co_await showPriorityPicker(anchor, current);
  if (!picked) co_return;
  Json set = Json::object();
  // An empty `picked` means dismissed, an empty `picked->priority` means cleared. Over a current
  // "LOW", picking "HIGH" sets "HIGH"; clearing leaves `set` empty and names "LOW" in `remove`;
  // clearing when there was none writes nothing.
  std::optional<Json> remove;
  if (picked->priority) {
    if (picked->priority == current) co_return;
    set["priority"] = picked->priority->toStdString();
  } else if (current) {
    Json cleared = Json::object();
    cleared["priority"] = current->toStdString();
    remove = std::move(cleared);
  } else {
    co_return;
  }
  co_await issueDetailOf(target).updateField(std::move(set), std::move(remove));
}

QCoro::Task<> pickType(QWidget* anchor, IssueWriteTarget target, brenk::LineItemType current,
                       std::optional<brenk::LineItemType> parent) {
  const std::optional<brenk::LineItemType> picked = co_await showTypePicker(anchor, current, parent);
  if (!picked || *picked == current) co_return;
  Json set = Json::object();
  set["lineItemType"] = brenk::toWire(*picked).toStdString();
  co_await issueDetailOf(target).updateField(std::move(set));
}

QCoro::Task<> pickAssignees(QWidget* anchor, IssueWriteTarget target, std::shared_ptr<brenk::LineItem> issue) {
  QList<brenk::User> selected;
  for (const auto& user : issue->assignedUser) {
    if (user) selected << *user;
  }
  const std::optional<PickedUsers> picked = co_await showUserPicker(anchor, *target.container, selected);
  if (!picked) co_return;
  QList<std::shared_ptr<brenk::User>> next;
  for (const brenk::User& user : picked->picked) next << std::make_shared<brenk::User>(user);
  const AssigneeDiff diff = computeAssigneeDiff(issue->assignedUser, next);
  if (diff.isEmpty()) co_return;
  // The record is shared, so everyone holding it sees the new list before the write ends. The old
  // list is kept to put back if the write throws.
  const QList<std::shared_ptr<brenk::User>> previous = issue->assignedUser;
  issue->assignedUser = next;
  try {
    // A diff that only removes people has no `set`, so an empty object goes out beside `remove`.
    Json set = diff.set.value_or(Json::object());
    std::optional<Json> remove = diff.remove;
    co_await issueDetailOf(target).updateField(std::move(set), std::move(remove));
  } catch (...) {
    issue->assignedUser = previous;
    throw;
  }
  co_await issueDetailOf(target).refresh();
  // Reached only after both the write and the refresh succeeded; a throw from either skips the
  // invalidations.
  target.container->invalidate(issueProvider);
  target.container->invalidate(myTasksProvider);
  target.container->invalidate(todaysTasksProvider);
}

QCoro::Task<> saveDates(IssueWriteTarget target, DateRangeEditResult result) {
  const DateRangeUpdate payload = dateRangeUpdatePayload(result);
  if (payload.isEmpty()) co_return;
  std::optional<Json> remove;
  // An empty removal object is passed on as no removal at all.
  if (!payload.remove.empty()) remove = payload.remove;
  Json set = payload.set;
  co_await issueDetailOf(target).updateField(std::move(set), std::move(remove));
  target.container->invalidate(issueProvider);
}

QCoro::Task<> editDates(QWidget* anchor, IssueWriteTarget target, std::optional<brenk::DateTime> start,
                        std::optional<brenk::DateTime> end) {
  const std::optional<DateRangeEditResult> result = co_await showDateRangeEditor(anchor, start, end);
  if (!result || !result->anyChanged()) co_return;
  co_await saveDates(target, *result);
}

}  // namespace vorta
