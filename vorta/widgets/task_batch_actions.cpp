/*
 * Runs batch deletes and status changes as coroutines and keeps a list's selection bar in step
 * with its selection mode. Both actions ask the user first, then fetch the HTTP client, send the
 * requests, await the follow-up and show a message. The container is held by reference across
 * those waits, so it must outlive the coroutine.
 */
#include "vorta/widgets/task_batch_actions.h"

#include <QPointer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "vorta/services/task_batch_requests.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

QString countedTasks(const QString& verb, qsizetype count) {
  return verb + QLatin1Char(' ') + QString::number(count) + QStringLiteral(" tasks");
}

}  // namespace

QCoro::Task<bool> deleteTasksInBatch(QWidget* context, IssueRecords chosen, brenk::ProviderContainer& container,
                                     TaskBatchFollowUp followUp) {
  if (chosen.isEmpty()) co_return false;
  // The widget may be destroyed while the dialog or a request is pending. Gone before the
  // requests, nothing is sent; gone later, the work and follow-up still finish and only the
  // message is dropped.
  QPointer<QWidget> self(context);
  const bool confirmed = co_await confirmBatchDelete(context, static_cast<int>(chosen.size()));
  if (!self || !confirmed) co_return false;
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container.future(brenk::httpClientProvider);
    co_await batchDeleteTasks(chosen, http);
    // Inside the try, so an exception from the follow-up is also reported as a failed delete, even
    // though the requests went through.
    if (followUp) co_await followUp(chosen);
    if (self) showTaskMessage(self, countedTasks(QStringLiteral("Deleted"), chosen.size()));
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Batch delete failed: ") + error);
    if (self) showTaskMessage(self, QStringLiteral("Failed to delete tasks: ") + error);
  }
  co_return true;
}

QCoro::Task<bool> setTaskStatusInBatch(QWidget* context, QWidget* anchor, std::function<IssueRecords()> chosen,
                                       brenk::ProviderContainer& container, TaskBatchFollowUp followUp) {
  QPointer<QWidget> self(context);
  const std::optional<brenk::ProcessingStatus> picked = co_await showStatusPicker(anchor ? anchor : context, std::nullopt);
  if (!self || !picked) co_return false;
  // Read after the picker closes, so a selection changed meanwhile counts, and one that became
  // empty ends the action.
  const IssueRecords items = chosen ? chosen() : IssueRecords();
  if (items.isEmpty()) co_return false;
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container.future(brenk::httpClientProvider);
    co_await batchUpdateTaskStatus(items, *picked, http);
    if (followUp) co_await followUp(items);
    if (self) showTaskMessage(self, countedTasks(QStringLiteral("Updated"), items.size()));
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Batch status update failed: ") + error);
    if (self) showTaskMessage(self, QStringLiteral("Failed to update tasks: ") + error);
  }
  co_return true;
}

void placeTaskSelectionBar(QPointer<TaskSelectionBar>& bar, QWidget* host, bool selecting, int count,
                           const std::function<TaskSelectionBar::Actions()>& actions) {
  if (selecting && !bar) {
    bar = new TaskSelectionBar(0, actions ? actions() : TaskSelectionBar::Actions(), host);
    // The cast is unchecked: the host's layout must be a QVBoxLayout.
    static_cast<QVBoxLayout*>(host->layout())->insertWidget(0, bar);
  } else if (!selecting && bar) {
    host->layout()->removeWidget(bar);
    // deleteLater() waits for the event loop, so the bar is hidden now, and the pointer is cleared
    // so that the next call can make a new one.
    bar->hide();
    bar->deleteLater();
    bar = nullptr;
  }
  if (bar) bar->setSelectedCount(count);
}

}  // namespace vorta
