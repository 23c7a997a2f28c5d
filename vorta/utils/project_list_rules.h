#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/user.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/date_time.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

using ProjectRecords = QList<std::shared_ptr<brenk::Assessment>>;

// What the project list's filter bar holds.
struct ProjectFilter {
  QString search;
  StatusSet statuses;
  SortOrder sortOrder = SortOrder::defaultOrder;
  bool starredOnly = false;
};

// The distinct statuses of the projects, in the statuses' declaration order.
QList<brenk::ProcessingStatus> projectStatusOptions(const ProjectRecords& projects);
// Every option but ARCHIVED: archived projects start hidden (none at all when every project is).
StatusSet defaultProjectStatusFilter(const QList<brenk::ProcessingStatus>& options);
// The projects that pass the filter, in the filter's order: the search (trimmed, any case) in the
// name or the description, the selected statuses, the star; then by name, or starred first.
ProjectRecords filterProjects(const ProjectRecords& projects, const ProjectFilter& filter);

// Counts of a project's issues as delivered with the list.
struct ProjectStats {
  int total = 0;
  int done = 0;    // SUCCEEDED, APPROVED, PUBLISHED
  int active = 0;  // IN_PROGRESS, TODAY_ACTIVE, QUEUED, UNDER_REVIEW, SUBMITTED

  static ProjectStats from(const brenk::Assessment& project);
  double fraction() const { return total == 0 ? 0.0 : double(done) / double(total); }
};

// The 30-bit one-at-a-time hash of the text's UTF-16 units (never 0).
quint32 projectIdHash(const QString& id);
// One of eight colours picked by the id's hash: the same id always gets the same colour.
QColor projectColor(const QString& id);

// The card's date label: "Today", "Yesterday", "3d ago", else "5/3/2025".
QString projectCardDate(const brenk::DateTime& when, const brenk::Clock& clock = brenk::Clock::global());

// Whether the signed-in user may archive and delete the project: the first role entry of that
// user decides (OWNER, ADMIN or MANAGER).
bool canManageProject(const brenk::Assessment& project, const std::shared_ptr<brenk::User>& signedIn);

// The overview's "05/03/2025": the day, month and year in local time.
QString formatOverviewDate(const brenk::DateTime& moment);
// "just now" (also in the future), "5m ago", "3h ago", "6d ago", and from 7 days the date above.
QString formatOverviewRelative(const brenk::DateTime& moment, const brenk::Clock& clock = brenk::Clock::global());

// "Unnamed Project" when the project has no name.
QString projectDisplayName(const brenk::Assessment& project);

}  // namespace vorta
