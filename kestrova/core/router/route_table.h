#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "kestrova/core/router/route_match.h"

namespace kestrova {

// The shell's branches, in order; each keeps its own stack of pages.
enum class ShellBranch { dashboard, vorta, properties, files, records, claims, schedule, analytics, settings, tickets };
inline constexpr int kShellBranchCount = 10;
// The branch's navigator label ("dashboard", "vorta", ...).
QString shellBranchLabel(int branch);

// One route: a pattern of "/"-separated segments (":name" takes one segment), the screen it
// shows, its navigator and, for a child route, its parent (a detail page stands on its list).
struct RouteDef {
  QString pattern;
  QString screen;
  int branch = -1;
  bool transition = false;
  int parent = -1;  // index of the parent route in the table
  // A redirect of this route alone (its target), e.g. "/" → "/dashboard".
  std::function<std::optional<QString>(const RouteMatch&)> redirect;
  // Picks the screen from the match (the extra value decides for some routes).
  std::function<QString(const RouteMatch&)> chooseScreen;
};

// Screens that are not routes of their own.
inline const QString kNotFoundScreen = QStringLiteral("NotFoundScreen");
inline const QString kAssessmentNotFoundScreen = QStringLiteral("AssessmentNotFoundScreen");
inline const QString kFilePreviewUnavailableScreen = QStringLiteral("FilePreviewUnavailableScreen");

// The program's routes in matching order: the top-level routes, the ten shell branches, then
// the ticket detail.
const QList<RouteDef>& appRoutes();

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

// App bar and back button of a shell page, by its matched location.
struct ShellFlags {
  bool showAppBar = true;
  bool showBackButton = false;
  friend bool operator==(const ShellFlags&, const ShellFlags&) = default;
};
ShellFlags shellFlagsFor(const QString& matchedLocation);

}  // namespace kestrova
