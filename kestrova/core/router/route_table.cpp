/*
 * Holds the ordered route table and answers which chain of pages a location stands for. The table
 * is built on first use and again when the module hands over its routes; matchLocation() scans it
 * from the top, takes the first fit and climbs parent indices to form the chain. Routes whose
 * screen depends on the extra carry a chooser, which the router calls once the extra is attached
 * to the leaf. Those choosers rest on the helpers further down that unpack an assessment or test a
 * preview item.
 */
#include "kestrova/core/router/route_table.h"

#include <QStringList>
#include <memory>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/property.h"
#include "kestrova/core/router/screen_keys.h"

namespace kestrova {

namespace {

// Compared with the category of an assessment passed as extra, to open the tender screen from the
// plain "/assessments/:id" route.
const QString kTenderCategory = QStringLiteral("TENDERASSESSMENT");

// Empty parts are skipped, so "/records/" and "//records" equal "/records", and "/" gives an empty
// list that only a pattern without segments matches.
QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// Matches path segments against pattern segments; fills `params`.
bool matchSegments(const QStringList& pattern, const QStringList& path, QMap<QString, QString>& params) {
  // Patterns match whole paths, not prefixes: "/records" does not match "/records/7".
  if (pattern.size() != path.size()) return false;
  // Collected apart, so that `params` stays untouched when a later segment fails to match.
  QMap<QString, QString> found;
  for (int i = 0; i < pattern.size(); ++i) {
    if (pattern[i].startsWith(QLatin1Char(':'))) {
      found.insert(pattern[i].mid(1), path[i]);
    } else if (pattern[i] != path[i]) {
      return false;
    }
  }
  params = found;
  return true;
}

// The location of a pattern with its parameters filled in.
QString fillPattern(const QString& pattern, const QMap<QString, QString>& params) {
  // Also serves for parents, with the leaf's parameters: names the pattern lacks are ignored, and
  // a missing one becomes an empty segment. The result is normalised, so "/records//7/" comes back
  // as "/records/7".
  QStringList out;
  for (const QString& segment : segmentsOf(pattern)) {
    out << (segment.startsWith(QLatin1Char(':')) ? params.value(segment.mid(1)) : segment);
  }
  return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

brenk::ScreenKey chooseAssessmentScreen(const RouteMatch& match, bool tenderRoute) {
  const AssessmentRouteArgs args = assessmentRouteArgs(match);
  if (!args.assessment) {
    brenk::logWarning(tenderRoute
                          ? QStringLiteral("[Router] /assessments/tender/:id — NO assessment in extra and no id "
                                           "param; cannot load")
                          : QStringLiteral("[Router] /assessments/:id — NO assessment in extra and no id param; "
                                           "cannot load"));
    return screens::kAssessmentNotFoundScreen;
  }
  if (tenderRoute) return screens::kTenderAssessmentDetailScreen;
  // Reads the extra alone, so that only an assessment that was really passed can switch to the
  // tender screen; a stub built from the id stays on the ordinary detail screen.
  const AssessmentRouteArgs fromExtra = assessmentFromExtra(match);
  if (fromExtra.assessment && fromExtra.assessment->category == kTenderCategory) {
    return screens::kTenderAssessmentDetailScreen;
  }
  return screens::kAssessmentDetailScreen;
}


// The routes of the project-management module, as its mounting handed them over.
QList<RouteDef>& handedModuleRoutes() {
  // Function-local, so the list exists on first call, whatever the initialisation order of other
  // globals.
  static QList<RouteDef> routes;
  return routes;
}

// The module's routes on its shell branch, parents given as indices within this list.
QList<RouteDef> moduleRoutes(int branch) {
  // Works on a copy, leaving the handed-over list as it came for the next rebuild.
  QList<RouteDef> routes = handedModuleRoutes();
  for (RouteDef& def : routes) def.branch = branch;
  return routes;
}

// Matching takes the first fit, so a literal pattern has to stand before a parameter pattern of
// the same length that would also accept it. `add` returns the new route's index, which child
// routes use as their parent; a parent must therefore be added before its children.
QList<RouteDef> buildRoutes() {
  QList<RouteDef> routes;
  auto add = [&routes](RouteDef def) {
    routes.append(std::move(def));
    return static_cast<int>(routes.size() - 1);
  };
  auto toDashboard = [](const RouteMatch&) { return std::optional<QString>(QStringLiteral("/dashboard")); };

  // The values after the screen are branch, transition, parent, redirect and screen chooser; -1
  // stands for no branch and no parent. The key can stay empty because the redirect leaves before
  // a screen is needed.
  add({QStringLiteral("/"), brenk::ScreenKey(), -1, false, -1, toDashboard, {}});
  add({QStringLiteral("/auth/callback"), screens::kOAuthCallbackHandler});
  add({QStringLiteral("/login"), screens::kLoginScreen});
  add({QStringLiteral("/signup"), screens::kSignupScreen});
  add({QStringLiteral("/reports/:reportId/edit"), screens::kReportEditScreen});
  add({QStringLiteral("/post-sign-in"), screens::kPostSignInLandingScreen});
  add({QStringLiteral("/voice-recording"), screens::kVoiceRecordingScreen});
  add({QStringLiteral("/s/:ref"), screens::kShareResolverScreen});
  add({QStringLiteral("/assessments"), brenk::ScreenKey(), -1, false, -1, toDashboard, {}});
  add({QStringLiteral("/file-preview"), screens::kFilePreviewScreen, -1, true, -1, {},
       [](const RouteMatch& m) {
         return filePreviewExtraUsable(m) ? screens::kFilePreviewScreen : screens::kFilePreviewUnavailableScreen;
       }});
  add({QStringLiteral("/assessments/:id"), screens::kAssessmentDetailScreen, -1, true, -1, {},
       [](const RouteMatch& m) { return chooseAssessmentScreen(m, false); }});
  add({QStringLiteral("/assessments/tender/:id"), screens::kTenderAssessmentDetailScreen, -1, true, -1, {},
       [](const RouteMatch& m) { return chooseAssessmentScreen(m, true); }});
  add({QStringLiteral("/assessments/:assessmentId/quotes/:quoteRequestId"), screens::kQuoteRequestDetailScreen,
       -1, true});
  add({QStringLiteral("/assessments/:assessmentId/customer-quotes/:customerQuoteId"),
       screens::kCustomerQuoteDetailScreen, -1, true});

  // The shell's branches.
  const int dashboard = static_cast<int>(ShellBranch::dashboard);
  add({QStringLiteral("/dashboard"), screens::kDashboardScreen, dashboard});

  // The project-management module's pages, on its branch.
  const int moduleBase = static_cast<int>(routes.size());
  for (RouteDef def : moduleRoutes(static_cast<int>(ShellBranch::vorta))) {
    // The module counts parents from its own first route, so they are shifted by the routes
    // already added. With 15 routes before it, parent 0 becomes 15 and parent 2 becomes 17. This
    // holds only while its routes are added in order and without gaps.
    if (def.parent >= 0) def.parent += moduleBase;
    add(std::move(def));
  }

  const int propertiesBranch = static_cast<int>(ShellBranch::properties);
  const int properties = add({QStringLiteral("/properties"), screens::kPropertiesScreen, propertiesBranch});
  add({QStringLiteral("/properties/:propertyId"), screens::kPropertyDetailScreen, propertiesBranch, false,
       properties, {}, [](const RouteMatch& m) {
         // The detail screen is chosen only when the extra carries the property; a location
         // entered without one, such as "/properties/42", shows the list screen instead.
         return recordOf<brenk::Property>(m.extra) ? screens::kPropertyDetailScreen
                                                   : screens::kPropertiesScreen;
       }});

  add({QStringLiteral("/files"), screens::kGlobalFilesScreen, static_cast<int>(ShellBranch::files)});

  const int recordsBranch = static_cast<int>(ShellBranch::records);
  const int records = add({QStringLiteral("/records"), screens::kRecordsScreen, recordsBranch});
  // The parent makes "/records/7" open as two pages, so pop() goes back to the list.
  add({QStringLiteral("/records/:recordId"), screens::kRecordDetailScreen, recordsBranch, false, records});

  const int claimsBranch = static_cast<int>(ShellBranch::claims);
  const int claims = add({QStringLiteral("/claims"), screens::kClaimsScreen, claimsBranch});
  add({QStringLiteral("/claims/:eventId"), screens::kEventDetailScreen, claimsBranch, false, claims});

  add({QStringLiteral("/schedule"), screens::kScheduleScreen, static_cast<int>(ShellBranch::schedule)});
  add({QStringLiteral("/analytics"), screens::kAnalyticsScreen, static_cast<int>(ShellBranch::analytics)});

  const int settingsBranch = static_cast<int>(ShellBranch::settings);
  add({QStringLiteral("/settings/profile"), screens::kProfileScreen, settingsBranch});
  const int settings = add({QStringLiteral("/settings"), screens::kSettingsScreen, settingsBranch});
  add({QStringLiteral("/settings/policies/:policyId"), screens::kPolicyDetailScreen, settingsBranch, false,
       settings});

  add({QStringLiteral("/tickets"), screens::kTicketsScreen, static_cast<int>(ShellBranch::tickets)});

  // Given neither branch nor parent, unlike the other detail pages of the shell, so "/tickets" is
  // not placed beneath it.
  add({QStringLiteral("/tickets/:ticketId"), screens::kTicketDetailScreen});
  return routes;
}

QList<RouteDef>& routeTable() {
  // Later rebuilds assign to this same list: a reference to the list stays good, but references to
  // its elements do not.
  static QList<RouteDef> routes = buildRoutes();
  return routes;
}

}  // namespace

static std::function<bool(const std::any&)>& filePreviewItemTest() {
  static std::function<bool(const std::any&)> test;
  return test;
}

void setFilePreviewItemTest(std::function<bool(const std::any&)> test) { filePreviewItemTest() = std::move(test); }

bool filePreviewExtraUsable(const RouteMatch& match) {
  const auto& isItem = filePreviewItemTest();
  // Calling an empty std::function would throw, so a test that is not installed yet counts as not
  // usable.
  if (!isItem || !match.extra.has_value()) return false;
  // A map is judged by its "item" entry alone; without that entry it is unusable, and the test is
  // not asked about the map itself.
  if (const auto* map = std::any_cast<RouteExtraMap>(&match.extra)) {
    const auto it = map->find(QStringLiteral("item"));
    return it != map->end() && isItem(it->second);
  }
  return isItem(match.extra);
}

QString shellBranchLabel(int branch) {
  // The order must follow ShellBranch, as the branch number is the index: 0 gives "dashboard", 9
  // "tickets", while -1 and 10 give "root".
  static const QStringList labels{"dashboard", "vorta",     "properties", "files",    "records",
                                  "claims",    "schedule",  "analytics",  "settings", "tickets"};
  return branch >= 0 && branch < labels.size() ? labels[branch] : QStringLiteral("root");
}

const QList<RouteDef>& appRoutes() { return routeTable(); }

void setModuleRoutes(QList<RouteDef> routes) {
  // Stored before the rebuild, because buildRoutes() reads this list.
  handedModuleRoutes() = std::move(routes);
  routeTable() = buildRoutes();
}

// For "/records/7?tab=2" the chain is "/records" followed by "/records/7". Both carry recordId =
// 7, but only the last keeps the query, in its location and its parsed form.
QList<RouteMatch> matchLocation(const QString& location) {
  const qsizetype queryAt = location.indexOf(QLatin1Char('?'));
  QString path = queryAt < 0 ? location : location.left(queryAt);
  const QString queryText = queryAt < 0 ? QString() : location.mid(queryAt + 1);
  if (path.isEmpty()) path = QStringLiteral("/");
  const QStringList segments = segmentsOf(path);
  const QList<RouteDef>& routes = appRoutes();
  for (int i = 0; i < routes.size(); ++i) {
    QMap<QString, QString> params;
    if (!matchSegments(segmentsOf(routes[i].pattern), segments, params)) continue;
    QList<RouteMatch> chain;
    // Climbs from the matched route to its outermost parent, prepending so that the parent ends up
    // first. The loop stops at a negative parent, so parent indices must not form a cycle.
    for (int at = i; at >= 0; at = routes[at].parent) {
      const RouteDef& def = routes[at];
      RouteMatch match;
      match.screen = def.screen.name();
      match.pattern = def.pattern;
      match.branch = def.branch;
      match.transition = def.transition;
      match.params = params;
      if (at == i) {
        match.path = fillPattern(def.pattern, params);
        match.location = queryText.isEmpty() ? match.path : match.path + QLatin1Char('?') + queryText;
        match.query = QUrlQuery(queryText);
      } else {
        match.path = fillPattern(def.pattern, params);
        match.location = match.path;
      }
      chain.prepend(std::move(match));
    }
    return chain;
  }
  return {};
}

// An entry of the wrong type is ignored rather than reported, since the pointer form of any_cast
// gives null on a mismatch. The map's two entries are read independently, so the snapshot flag can
// be set with no assessment present.
AssessmentRouteArgs assessmentFromExtra(const RouteMatch& match) {
  AssessmentRouteArgs args;
  if (const auto* assessment = recordOf<brenk::Assessment>(match.extra)) {
    args.assessment = *assessment;
    return args;
  }
  if (const auto* map = std::any_cast<RouteExtraMap>(&match.extra)) {
    const auto a = map->find(QStringLiteral("assessment"));
    if (a != map->end()) {
      if (const auto* assessment = recordOf<brenk::Assessment>(a->second)) args.assessment = *assessment;
    }
    const auto s = map->find(QStringLiteral("isSnapshot"));
    if (s != map->end()) {
      if (const auto* flag = std::any_cast<bool>(&s->second)) args.isSnapshot = *flag;
    }
  }
  return args;
}

AssessmentRouteArgs assessmentRouteArgs(const RouteMatch& match) {
  AssessmentRouteArgs args = assessmentFromExtra(match);
  if (args.assessment) return args;
  const QString id = match.param(QStringLiteral("id"));
  if (id.isEmpty()) return args;
  brenk::Assessment stub(id);
  stub.name = QString();
  // Only the assessment is filled in, so a snapshot flag found in the extra is kept alongside the
  // stub.
  args.assessment = std::move(stub);
  return args;
}

ShellFlags shellFlagsFor(const QString& location) {
  ShellFlags flags;
  // The trailing slash limits this to pages below the list: "/claims/7" hides the app bar,
  // "/claims" keeps it. RouterView passes the path without its query, which the exact comparison
  // with "/settings/profile" below depends on.
  flags.showAppBar = !location.startsWith(QStringLiteral("/claims/"));
  flags.showBackButton = location == QStringLiteral("/settings/profile") ||
                         location.startsWith(QStringLiteral("/settings/policies/")) ||
                         location.startsWith(QStringLiteral("/records/")) ||
                         location.startsWith(QStringLiteral("/properties/"));
  return flags;
}

}  // namespace kestrova
