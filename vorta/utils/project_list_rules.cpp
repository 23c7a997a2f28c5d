/*
 * Holds the rules behind a project list: which statuses its filter offers, which projects pass and
 * in what order, and the texts, colour, counts and rights shown for a project. The status options
 * feed the default status filter, whose set can go into a ProjectFilter for filterProjects. The
 * functions keep no state between calls, and those that depend on the current time read it from
 * the clock they are given.
 */
#include "vorta/utils/project_list_rules.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <set>

#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user_role.h"

namespace vorta {

namespace {

QString lowerName(const brenk::Assessment& project) { return project.name.value_or(QString()).toLower(); }

}  // namespace

QList<brenk::ProcessingStatus> projectStatusOptions(const ProjectRecords& projects) {
  std::set<brenk::ProcessingStatus> present;
  for (const auto& project : projects) {
    if (project && project->status) present.insert(*project->status);
  }
  return QList<brenk::ProcessingStatus>(present.begin(), present.end());
}

StatusSet defaultProjectStatusFilter(const QList<brenk::ProcessingStatus>& options) {
  StatusSet out;
  for (brenk::ProcessingStatus status : options) {
    if (status != brenk::ProcessingStatus::archived) out.insert(status);
  }
  return out;
}

ProjectRecords filterProjects(const ProjectRecords& projects, const ProjectFilter& filter) {
  const QString query = filter.search.trimmed().toLower();
  // With nothing to filter or sort the list comes back as it is, null entries included; the path
  // below drops them.
  if (query.isEmpty() && filter.statuses.empty() && !filter.starredOnly && filter.sortOrder == SortOrder::defaultOrder) {
    return projects;
  }
  ProjectRecords passed;
  for (const auto& project : projects) {
    if (!project) continue;
    if (!query.isEmpty() && !lowerName(*project).contains(query) &&
        !project->description.value_or(QString()).toLower().contains(query)) {
      continue;
    }
    // Once a status is selected, a project without one no longer passes.
    if (!filter.statuses.empty() && (!project->status || !filter.statuses.count(*project->status))) continue;
    if (filter.starredOnly && project->starred != true) continue;
    passed.append(project);
  }
  // Both cases here leave the projects in the order they came in.
  switch (filter.sortOrder) {
    case SortOrder::updatedAtNewest:
    case SortOrder::defaultOrder:
      break;
    case SortOrder::nameAZ:
    case SortOrder::nameZA: {
      const bool ascending = filter.sortOrder == SortOrder::nameAZ;
      // The descending order turns the comparison round instead of reversing the result, so equal
      // names keep their incoming order both ways.
      std::stable_sort(passed.begin(), passed.end(), [ascending](const auto& a, const auto& b) {
        const int order = QString::compare(lowerName(*a), lowerName(*b), Qt::CaseSensitive);
        return ascending ? order < 0 : order > 0;
      });
      break;
    }
    case SortOrder::starredFirst:
      std::stable_partition(passed.begin(), passed.end(), [](const auto& project) { return project->starred == true; });
      break;
  }
  return passed;
}

ProjectStats ProjectStats::from(const brenk::Assessment& project) {
  using S = brenk::ProcessingStatus;
  ProjectStats stats;
  for (const auto& issue : project.lineItems) {
    if (!issue) continue;
    ++stats.total;
    const std::optional<S> status = issue->status;
    // An issue without a status counts in the total only: one approved, one queued and one without
    // give total 3, done 1, active 1.
    if (!status) continue;
    if (*status == S::succeeded || *status == S::approved || *status == S::published) ++stats.done;
    if (*status == S::inProgress || *status == S::todayActive || *status == S::queued || *status == S::underReview ||
        *status == S::submitted) {
      ++stats.active;
    }
  }
  return stats;
}

quint32 projectIdHash(const QString& id) {
  // Unsigned, so the sums and shifts wrap at 32 bits by definition; the final mask keeps the low
  // 30 bits.
  quint32 hash = 0;
  for (const QChar unit : id) {
    hash += unit.unicode();
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  hash &= 0x3FFFFFFF;
  return hash == 0 ? 1 : hash;
}

QColor projectColor(const QString& id) {
  static const QRgb palette[] = {0x4F46E5, 0x7C3AED, 0x2563EB, 0x0891B2, 0x059669, 0xD97706, 0xDC2626, 0xDB2777};
  // fromRgb ignores the alpha byte, so these six-digit values come out opaque.
  return QColor::fromRgb(palette[projectIdHash(id) % 8]);
}

QString projectCardDate(const brenk::DateTime& when, const brenk::Clock& clock) {
  const qint64 micros = clock.now().microsecondsSinceEpoch() - when.microsecondsSinceEpoch();
  // Whole 24-hour spans, not calendar days, cut towards zero: 30 hours ago gives 1, "Yesterday". A
  // moment less than a day ahead gives 0, "Today"; one further ahead is negative and gets the
  // plain date.
  const qint64 days = micros / (qint64(86400) * 1000 * 1000);
  if (days == 0) return QStringLiteral("Today");
  if (days == 1) return QStringLiteral("Yesterday");
  if (days > 1 && days < 7) return QStringLiteral("%1d ago").arg(days);
  // A UTC moment shows its UTC date, any other its local date.
  const QDate date = when.isUtc() ? when.toQDateTime().toUTC().date() : when.toQDateTime().toLocalTime().date();
  return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

bool canManageProject(const brenk::Assessment& project, const std::shared_ptr<brenk::User>& signedIn) {
  if (!signedIn) return false;
  for (const auto& entry : project.userRoles) {
    if (!entry || !entry->user || entry->user->id != signedIn->id) continue;
    const std::optional<brenk::Role> role = entry->role;
    // Returns at the first entry of this user, so later ones don't count; a missing role equals
    // none of the three and gives false.
    return role == brenk::Role::owner || role == brenk::Role::admin || role == brenk::Role::manager;
  }
  return false;
}

QString formatOverviewDate(const brenk::DateTime& moment) {
  const QDate date = moment.toQDateTime().toLocalTime().date();
  return QStringLiteral("%1/%2/%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year());
}

QString formatOverviewRelative(const brenk::DateTime& moment, const brenk::Clock& clock) {
  // A future moment gives a negative number and so falls under the first test. 7,250 seconds give
  // 7,250 / 3,600 = 2, "2h ago".
  const qint64 seconds = clock.now().microsecondsSince(moment) / 1000000;
  if (seconds < 60) return QStringLiteral("just now");
  if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("m ago");
  if (seconds < 86400) return QString::number(seconds / 3600) + QStringLiteral("h ago");
  if (seconds < 7 * 86400) return QString::number(seconds / 86400) + QStringLiteral("d ago");
  return formatOverviewDate(moment);
}

QString projectDisplayName(const brenk::Assessment& project) {
  // Only an absent name gets the substitute; an empty one is returned as it is.
  return project.name ? *project.name : QStringLiteral("Unnamed Project");
}

}  // namespace vorta
