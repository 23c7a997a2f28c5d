#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"
#include "brenk_common/utils/date_time.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

// One row of a project's flow: the issue, the local calendar day of its anchor and whether it is
// the first row of that day.
struct FlowEntry {
  std::shared_ptr<brenk::LineItem> issue;
  QDate day;
  bool firstOfDay = false;
};

// Where an issue sits in the flow: its start, else its due date, in local time; none without
// either.
std::optional<brenk::DateTime> flowAnchor(const brenk::LineItem& issue);

// The flow's rows: the issues with a start or a due date (top-level ones only when asked), by
// anchor, earliest first; each day's first row is marked.
QList<FlowEntry> buildFlowEntries(const IssueRecords& issues, bool topLevelOnly);

// "First Last" trimmed; "Unknown" when both are empty or absent.
QString flowUserName(const brenk::User& user);

// The semantic colour entry (1 to 18) of a status's node: blue for work under way or handed in,
// green for done, amber for queued, indigo for the backlog, neutral grey otherwise.
int flowStatusColorEntry(std::optional<brenk::ProcessingStatus> status);

}  // namespace vorta
