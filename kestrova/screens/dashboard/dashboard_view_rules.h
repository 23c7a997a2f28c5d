#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/models/assessment.h"
#include "kestrova/services/providers/dashboard_providers.h"

// What the home page shows, worked out without widgets: the filters over its assessment lists,
// their pages and page numbers, the card grid and the four monthly counters.
namespace kestrova::dashboard {

// The status groups of the filter, in the order of the drop-down and the chips.
enum class StatusFilterGroup { all, notStarted, processing, completed, failed, archived };

QList<StatusFilterGroup> statusFilterGroups();
QString statusGroupLabel(StatusFilterGroup group);
// Whether the group admits the status (none counts as NOT_STARTED); `all` admits everything but
// archived ones.
bool statusGroupAdmits(StatusFilterGroup group, const std::optional<brenk::ProcessingStatus>& status);

// The type filter's values with their labels in the drop-down and in the filter sheet.
struct TypeFilterOption {
  QString value;
  QString dropdownLabel;
  QString sheetLabel;
};
QList<TypeFilterOption> typeFilterOptions();
// Whether the type filter ("all", "damage", "general", "tender") admits the category (compared
// upper-cased; an unknown filter value admits nothing).
bool typeFilterAdmits(const QString& typeFilter, const std::optional<QString>& category);

// The search, type and status tests together, in the order the list was given.
QList<std::shared_ptr<brenk::Assessment>> filterAssessments(const QList<std::shared_ptr<brenk::Assessment>>& assessments,
                                                            const QString& typeFilter, StatusFilterGroup status,
                                                            const QString& searchText);
// Whether the search text (lower-cased; empty admits all) occurs in the display name, the type
// label or the id.
bool searchAdmits(const brenk::Assessment& assessment, const QString& searchText);

// 1 for a type filter other than "all" plus 1 for a status group other than `all`.
int activeFilterCount(const QString& typeFilter, StatusFilterGroup status);

inline constexpr int kDashboardPageSize = 50;
// ceil(count / 50), at least 1.
int totalPages(qsizetype count);
// The page as shown: clamped to 1 … total pages.
int shownPage(int page, qsizetype count);
// Items (page − 1) × 50 up to page × 50 − 1 of the list.
QList<std::shared_ptr<brenk::Assessment>> pageItems(const QList<std::shared_ptr<brenk::Assessment>>& items, int page);

// One entry of the page bar: a page button, or a "..." text (page 0).
struct PageNumberEntry {
  int page = 0;
  bool isGap() const { return page == 0; }
  friend bool operator==(const PageNumberEntry&, const PageNumberEntry&) = default;
};
std::vector<PageNumberEntry> pageNumbers(int current, int total);

// The card grid of a list area `width` wide: one column below 700, else floor((W + 16) / 336)
// clamped to 2..6, with 16 between cards.
struct CardGrid {
  int columns = 1;
  double cardWidth = 0;
};
inline constexpr int kCardGridSpacing = 16;
CardGrid cardGrid(int width);

// One monthly counter as shown.
struct StatsCounter {
  QString title;
  QString value;
  QString trendText;
  bool trendIsUp = true;
  char16_t glyph = 0;
  QColor accent;
};
// "Assessments", "Line Items", "Files & Images", "AI Calls" in that order.
QList<StatsCounter> statsCounters(const DashboardStats& stats);
// "+<d> from last month" for d ≥ 0, "<d> from last month" otherwise.
QString trendText(qint64 thisMonth, qint64 lastMonth);

}  // namespace kestrova::dashboard
