/*
 * Turns the raw assessment list into what one dashboard page shows, with plain functions that keep
 * no state and touch no widget. A list goes through filterAssessments first; the size of that
 * result, not of the raw list, then feeds totalPages and shownPage, and the clamped page picks the
 * slice in pageItems and the window in pageNumbers. The card grid and the monthly counters are
 * worked out separately from their own inputs.
 */
#include "kestrova/screens/dashboard/dashboard_view_rules.h"

#include <algorithm>

#include "brenk_common/models/enums/assessment_type.h"
#include "kestrova/screens/dashboard/assessment_card_rules.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova::dashboard {

using brenk::ProcessingStatus;

QList<StatusFilterGroup> statusFilterGroups() {
  return {StatusFilterGroup::all,       StatusFilterGroup::notStarted, StatusFilterGroup::processing,
          StatusFilterGroup::completed, StatusFilterGroup::failed,     StatusFilterGroup::archived};
}

QString statusGroupLabel(StatusFilterGroup group) {
  switch (group) {
    case StatusFilterGroup::all: return QStringLiteral("All Status");
    case StatusFilterGroup::notStarted: return QStringLiteral("Not Started");
    case StatusFilterGroup::processing: return QStringLiteral("Processing");
    case StatusFilterGroup::completed: return QStringLiteral("Completed");
    case StatusFilterGroup::failed: return QStringLiteral("Failed");
    case StatusFilterGroup::archived: return QStringLiteral("Archived");
  }
  return QString();
}

// A status that none of the narrower groups names still shows under `all`, so a new enum value
// stays visible there until it is put into a group here.
bool statusGroupAdmits(StatusFilterGroup group, const std::optional<ProcessingStatus>& given) {
  const ProcessingStatus status = given.value_or(ProcessingStatus::notStarted);
  switch (group) {
    // Archived assessments are reached through the `archived` group alone.
    case StatusFilterGroup::all: return status != ProcessingStatus::archived;
    case StatusFilterGroup::notStarted: return status == ProcessingStatus::notStarted || status == ProcessingStatus::draft;
    case StatusFilterGroup::processing:
      return status == ProcessingStatus::queued || status == ProcessingStatus::inPreProcessing ||
             status == ProcessingStatus::inProgress || status == ProcessingStatus::indexing ||
             status == ProcessingStatus::summarizing || status == ProcessingStatus::preprocessed;
    case StatusFilterGroup::completed:
      return status == ProcessingStatus::succeeded || status == ProcessingStatus::itemExisted ||
             status == ProcessingStatus::published;
    case StatusFilterGroup::failed: return status == ProcessingStatus::errored;
    case StatusFilterGroup::archived: return status == ProcessingStatus::archived;
  }
  return false;
}

QList<TypeFilterOption> typeFilterOptions() {
  return {{QStringLiteral("all"), QStringLiteral("All Types"), QStringLiteral("All")},
          {QStringLiteral("damage"), QStringLiteral("Damage"), QStringLiteral("Damage")},
          {QStringLiteral("general"), QStringLiteral("General Work"), QStringLiteral("General")},
          {QStringLiteral("tender"), QStringLiteral("Tender"), QStringLiteral("Tender")}};
}

bool typeFilterAdmits(const QString& typeFilter, const std::optional<QString>& category) {
  if (typeFilter == QLatin1String("all")) return true;
  // A missing category becomes an empty string, which equals none of the names below, so such an
  // assessment passes only the "all" filter.
  const QString upper = category.value_or(QString()).toUpper();
  if (typeFilter == QLatin1String("damage")) return upper == QLatin1String("DAMAGEASSESSMENT");
  if (typeFilter == QLatin1String("general")) return upper == QLatin1String("GENERALWORKASSESSMENT");
  if (typeFilter == QLatin1String("tender")) return upper == QLatin1String("TENDERASSESSMENT");
  return false;
}

bool searchAdmits(const brenk::Assessment& assessment, const QString& searchText) {
  if (searchText.isEmpty()) return true;
  const QString needle = searchText.toLower();
  return assessmentDisplayName(assessment).toLower().contains(needle) ||
         brenk::displayDamageType(assessment.category).toLower().contains(needle) ||
         assessment.id.toLower().contains(needle);
}

QList<std::shared_ptr<brenk::Assessment>> filterAssessments(const QList<std::shared_ptr<brenk::Assessment>>& assessments,
                                                            const QString& typeFilter, StatusFilterGroup status,
                                                            const QString& searchText) {
  QList<std::shared_ptr<brenk::Assessment>> out;
  for (const auto& assessment : assessments) {
    // Null entries are dropped before the tests below dereference them, so the result holds no
    // null pointers.
    if (!assessment) continue;
    if (!typeFilterAdmits(typeFilter, assessment->category)) continue;
    if (!statusGroupAdmits(status, assessment->status)) continue;
    if (!searchAdmits(*assessment, searchText)) continue;
    out << assessment;
  }
  return out;
}

int activeFilterCount(const QString& typeFilter, StatusFilterGroup status) {
  // The search text is not counted: "damage" with `completed` gives 2, whatever is typed in the
  // search field.
  return (typeFilter != QLatin1String("all") ? 1 : 0) + (status != StatusFilterGroup::all ? 1 : 0);
}

int totalPages(qsizetype count) {
  // Adding 49 before the integer division rounds up: 50 items give 99 / 50 = 1 page and 51 give
  // 100 / 50 = 2. An empty list gives 0, which max lifts to 1.
  return std::max<int>(1, static_cast<int>((count + kDashboardPageSize - 1) / kDashboardPageSize));
}

// std::clamp needs its lower bound not above its upper one, which holds because totalPages is at
// least 1. Page 7 of 120 items becomes 3.
int shownPage(int page, qsizetype count) { return std::clamp(page, 1, totalPages(count)); }

QList<std::shared_ptr<brenk::Assessment>> pageItems(const QList<std::shared_ptr<brenk::Assessment>>& items, int page) {
  // Widened before multiplying, so a large page number can't overflow an int. Page 3 starts at
  // index 100; page 0 or below reads as the first page.
  const qsizetype start = qsizetype(std::max(0, page - 1)) * kDashboardPageSize;
  // A page past the end gives an empty list; callers that want the last page instead clamp with
  // shownPage first.
  if (start >= items.size()) return {};
  return items.mid(start, kDashboardPageSize);
}

// Up to five pages are listed in full. Beyond that a window of five pages is shown around the
// current one, with the first and last page added when the window misses them.
std::vector<PageNumberEntry> pageNumbers(int current, int total) {
  std::vector<PageNumberEntry> out;
  if (total <= 5) {
    for (int page = 1; page <= total; ++page) out.push_back({page});
    return out;
  }
  int start = std::clamp(current - 2, 1, total);
  const int end = std::clamp(start + 4, 1, total);
  // Near the end the window is cut short, so its start moves back to keep five pages: page 10 of
  // 10 first gives 8 to 10, then 6 to 10.
  if (end - start < 4) start = std::clamp(end - 4, 1, total);
  if (start > 1) {
    out.push_back({1});
    // A gap is added only when a page is really skipped: page 4 of 10 gives 1, 2 to 6, gap, 10,
    // with no gap between 1 and 2.
    if (start > 2) out.push_back({0});
  }
  for (int page = start; page <= end; ++page) out.push_back({page});
  if (end < total) {
    if (end < total - 1) out.push_back({0});
    out.push_back({total});
  }
  return out;
}

CardGrid cardGrid(int width) {
  if (width < 700) return {1, double(std::max(0, width))};
  // Each column takes 320 plus one spacing, so cards are at least 320 wide: width 1024 gives 1040
  // / 336 = 3 columns of (1024 - 32) / 3, about 330.7.
  const int columns = std::clamp((width + kCardGridSpacing) / 336, 2, 6);
  return {columns, double(width - (columns - 1) * kCardGridSpacing) / columns};
}

QString trendText(qint64 thisMonth, qint64 lastMonth) {
  const qint64 d = thisMonth - lastMonth;
  // Only the plus is added by hand, as QString::number writes the minus itself: 12 after 15 gives
  // "-3 from last month".
  return (d >= 0 ? QStringLiteral("+") : QString()) + QString::number(d) + QStringLiteral(" from last month");
}

QList<StatsCounter> statsCounters(const DashboardStats& stats) {
  const auto make = [](const QString& title, qint64 now, qint64 before, char16_t glyph, QRgb accent) {
    // An unchanged count is marked as up, in step with the "+0" that trendText writes for it.
    return StatsCounter{title, QString::number(now), trendText(now, before), now - before >= 0, glyph, QColor::fromRgba(accent)};
  };
  return {make(QStringLiteral("Assessments"), stats.assessmentsThisMonth, stats.assessmentsLastMonth,
               PageGlyph::assignment, 0xFF3B82F6),
          make(QStringLiteral("Line Items"), stats.lineItemsThisMonth, stats.lineItemsLastMonth, PageGlyph::list,
               0xFF009688),
          make(QStringLiteral("Files & Images"), stats.filesImagesThisMonth, stats.filesImagesLastMonth,
               PageGlyph::photoLibrary, 0xFF8B5CF6),
          make(QStringLiteral("AI Calls"), stats.aiCallsThisMonth, stats.aiCallsLastMonth, PageGlyph::robot,
               0xFFF59E0B)};
}

}  // namespace kestrova::dashboard
