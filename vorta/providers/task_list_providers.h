#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/providers/providers.h"
#include "vorta/models/my_task.h"
#include "vorta/providers/project_providers.h"

namespace vorta {

// The issues of each project, fetched one project after another in the list's order.
struct ProjectIssues {
  std::shared_ptr<brenk::Assessment> project;
  QList<std::shared_ptr<brenk::LineItem>> issues;
};
QCoro::Task<QList<ProjectIssues>> fetchProjectIssues(std::shared_ptr<brenk::HttpClientWrapper> http,
                                                     ProjectList projects);

// The rows of the fetched issues assigned to `userId` (and, when `statuses` is given and not
// empty, in one of them), by due date with undated rows last.
MyTaskList assignedTasksIn(const QList<ProjectIssues>& fetched, const QString& userId,
                           const std::optional<QList<brenk::ProcessingStatus>>& statuses = std::nullopt);
// Both steps: one request per project.
QCoro::Task<MyTaskList> fetchAssignedTasks(std::shared_ptr<brenk::HttpClientWrapper> http, ProjectList projects,
                                           QString userId,
                                           std::optional<QList<brenk::ProcessingStatus>> statuses = std::nullopt);

// Today's rows: the TODAY_ACTIVE rows in their order, then the IN_PROGRESS rows whose stored
// start and due dates (as held, nothing converted) span `today`; each issue once, first wins.
MyTaskList todaysTasksIn(const QList<ProjectIssues>& fetched, const QString& userId, QDate today);

// Every issue assigned to the signed-in user over all projects. Computed again when the user or
// the project list changes and when the issue state invalidates it.
class MyTasksNotifier : public brenk::AsyncController<MyTaskList> {
 public:
  QCoro::Task<MyTaskList> build(brenk::Ref& ref) override;
  // Loading without the previous rows, then the rows or the failure.
  QCoro::Task<> refresh();
};

// What the signed-in user works on today (local calendar date of the program's clock). Both
// parts are read from one fetch per project.
class TodaysTasksNotifier : public brenk::AsyncController<MyTaskList> {
 public:
  QCoro::Task<MyTaskList> build(brenk::Ref& ref) override;
  QCoro::Task<> refresh();
};

extern const brenk::ControllerProvider<MyTasksNotifier> myTasksProvider;
extern const brenk::ControllerProvider<TodaysTasksNotifier> todaysTasksProvider;

// Makes both lists fetch again (now while watched, else on next use).
void invalidateTaskLists(brenk::ProviderContainer& container);

}  // namespace vorta
