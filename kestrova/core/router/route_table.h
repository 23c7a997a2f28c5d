#pragma once

#include <QList>
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/navigation/route_def.h"
#include "brenk_common/navigation/route_match.h"
#include "kestrova/core/router/screen_keys.h"

namespace kestrova {

using brenk::RouteDef;
using brenk::RouteExtraMap;
using brenk::RouteMatch;

// A record carried as an extra value: the record itself or a shared pointer to it.
template <typename T>
const T* recordOf(const std::any& value) {
  if (const auto* direct = std::any_cast<T>(&value)) return direct;
  if (const auto* shared = std::any_cast<std::shared_ptr<T>>(&value)) return shared->get();
  if (const auto* sharedConst = std::any_cast<std::shared_ptr<const T>>(&value)) return sharedConst->get();
  return nullptr;
}

// The shell's branches, in order; each keeps its own stack of pages.
enum class ShellBranch { dashboard, vorta, properties, files, records, claims, schedule, analytics, settings, tickets };
inline constexpr int kShellBranchCount = 10;
// The branch's navigator label ("dashboard", "vorta", ...).
QString shellBranchLabel(int branch);

// The program's routes in matching order: the top-level routes, the ten shell branches, then
// the ticket detail.
const QList<RouteDef>& appRoutes();
// The routes of the project-management module's branch, handed over by the module's mounting
// at start-up (before the first appRoutes()): patterns as the module resolved them, parents as
// indices within this list; the branch is set here. Handing them over rebuilds the table.
void setModuleRoutes(QList<RouteDef> routes);

// Splits "path?query" and matches the path against the table. Returns the chain of pages from
// the outermost parent to the matched route, or an empty list when nothing matches.
QList<RouteMatch> matchLocation(const QString& location);

// The assessment and snapshot flag a route's extra carries: an Assessment (isSnapshot false)
// or a map with "assessment" and "isSnapshot".
struct AssessmentRouteArgs {
  std::optional<brenk::Assessment> assessment;
  bool isSnapshot = false;
};
AssessmentRouteArgs assessmentFromExtra(const RouteMatch& match);
// The assessment for the detail screens: from the extra, else a stub made from the id path
// parameter (empty name); none when there is neither.
AssessmentRouteArgs assessmentRouteArgs(const RouteMatch& match);

// Whether a value is an item the file preview can show. The files area installs the test at
// start-up (the item type is its own); without one nothing is usable. "/file-preview" opens the
// preview for such an item, bare or under "item" of a map, and the unavailable page otherwise.
void setFilePreviewItemTest(std::function<bool(const std::any&)> test);
bool filePreviewExtraUsable(const RouteMatch& match);

// App bar and back button of a shell page, by its matched location.
struct ShellFlags {
  bool showAppBar = true;
  bool showBackButton = false;
  friend bool operator==(const ShellFlags&, const ShellFlags&) = default;
};
ShellFlags shellFlagsFor(const QString& matchedLocation);

}  // namespace kestrova
