/*
 * Builds the rows of a project's flow and the user names and status colours shown with them.
 * buildFlowEntries takes each issue's anchor from flowAnchor, sorts by it and then marks where a
 * new day begins. Issues without an anchor get no row.
 */
#include "vorta/utils/flow_entries.h"

#include <algorithm>

#include "vorta/utils/date_labels.h"

namespace vorta {

std::optional<brenk::DateTime> flowAnchor(const brenk::LineItem& issue) {
  if (issue.timeStart) return issue.timeStart->toLocal();
  if (issue.timeEnd) return issue.timeEnd->toLocal();
  return std::nullopt;
}

QList<FlowEntry> buildFlowEntries(const IssueRecords& issues, bool topLevelOnly) {
  struct Anchored {
    std::shared_ptr<brenk::LineItem> issue;
    brenk::DateTime anchor;
  };
  QList<Anchored> dated;
  for (const auto& issue : issues) {
    if (!issue) continue;
    if (topLevelOnly && issue->parentLineItem) continue;
    if (const std::optional<brenk::DateTime> anchor = flowAnchor(*issue)) dated.append({issue, *anchor});
  }
  // A stable sort keeps issues with equal anchors in their incoming order.
  std::stable_sort(dated.begin(), dated.end(), [](const Anchored& a, const Anchored& b) { return a.anchor < b.anchor; });
  QList<FlowEntry> out;
  out.reserve(dated.size());
  for (const Anchored& item : dated) {
    const QDate day = localDateOf(item.anchor);
    // out.last() is still the previous row here, as the append comes after; comparing neighbours
    // is enough because the rows are sorted by anchor.
    out.append({item.issue, day, out.isEmpty() || out.last().day != day});
  }
  return out;
}

QString flowUserName(const brenk::User& user) {
  // The outer trim removes the joining space when either name is missing.
  const QString name =
      (user.firstName.value_or(QString()).trimmed() + QLatin1Char(' ') + user.lastName.value_or(QString()).trimmed()).trimmed();
  return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

int flowStatusColorEntry(std::optional<brenk::ProcessingStatus> status) {
  using S = brenk::ProcessingStatus;
  if (!status) return 6;
  switch (*status) {
    case S::inProgress:
    case S::underReview:
    case S::submitted: return 14;
    case S::succeeded:
    case S::approved: return 4;
    case S::queued: return 1;
    case S::backlog: return 7;
    default: return 6;
  }
}

}  // namespace vorta
