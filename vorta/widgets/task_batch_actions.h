#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/spawn.h"
#include "vorta/utils/task_filters.h"
#include "vorta/utils/task_selection.h"
#include "vorta/widgets/task_selection_bar.h"

namespace vorta {

// The batch actions of the task lists' selection bars. Each runs the requests for the chosen
// issues, then the owner's follow-up (tell the holders what changed, reload the list), and
// reports the outcome in the message bar of `context` ("Deleted N tasks", "Failed to delete
// tasks: …"); a failure is also logged. They answer whether they got as far as the requests
// (succeeded or failed), so the owner ends its selection; a declined confirmation or a closed
// picker leaves the selection as it is.
using TaskBatchFollowUp = std::function<QCoro::Task<>(IssueRecords changed)>;

QCoro::Task<bool> deleteTasksInBatch(QWidget* context, IssueRecords chosen, brenk::ProviderContainer& container,
                                     TaskBatchFollowUp followUp);
// The status picker opens at `anchor` (the context without one); the issues are asked for once a
// status is picked.
QCoro::Task<bool> setTaskStatusInBatch(QWidget* context, QWidget* anchor, std::function<IssueRecords()> chosen,
                                       brenk::ProviderContainer& container, TaskBatchFollowUp followUp);

// Puts the selection bar at the top of `host`'s column while `selecting`, with `count` chosen,
// and takes it away otherwise; `actions` is asked for only when a bar is made.
void placeTaskSelectionBar(QPointer<TaskSelectionBar>& bar, QWidget* host, bool selecting, int count,
                           const std::function<TaskSelectionBar::Actions()>& actions);

// The same for an owner whose bar cancels with `cancel` and whose other buttons run its
// `selectAll`, `handleBatchStatus` and `handleBatchDelete`.
template <typename Owner>
void placeTaskSelectionBar(QPointer<TaskSelectionBar>& bar, QWidget* host, const TaskSelection& selection, Owner* owner,
                           void (Owner::*cancel)()) {
  QPointer<Owner> self(owner);
  placeTaskSelectionBar(bar, host, selection.isActive(), static_cast<int>(selection.ids().size()), [self, cancel] {
    TaskSelectionBar::Actions actions;
    actions.onCancel = [self, cancel] {
      if (self) (self.data()->*cancel)();
    };
    actions.onSelectAll = [self] {
      if (self) self->selectAll();
    };
    actions.onSetStatus = [self](QWidget* anchor) {
      if (self) brenk::spawn(self->handleBatchStatus(anchor));
    };
    actions.onDelete = [self] {
      if (self) brenk::spawn(self->handleBatchDelete());
    };
    return actions;
  });
}

}  // namespace vorta
