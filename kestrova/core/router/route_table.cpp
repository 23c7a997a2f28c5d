#include "kestrova/core/router/route_table.h"

#include <QStringList>
#include <memory>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/property.h"

namespace kestrova {

namespace {

const QString kTenderCategory = QStringLiteral("TENDERASSESSMENT");

template <typename T>
const T* recordOf(const std::any& value) {
  if (const auto* direct = std::any_cast<T>(&value)) return direct;
  if (const auto* shared = std::any_cast<std::shared_ptr<T>>(&value)) return shared->get();
  if (const auto* sharedConst = std::any_cast<std::shared_ptr<const T>>(&value)) return sharedConst->get();
  return nullptr;
}

QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// Matches path segments against pattern segments; fills `params`.
bool matchSegments(const QStringList& pattern, const QStringList& path, QMap<QString, QString>& params) {
  if (pattern.size() != path.size()) return false;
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
  QStringList out;
  for (const QString& segment : segmentsOf(pattern)) {
    out << (segment.startsWith(QLatin1Char(':')) ? params.value(segment.mid(1)) : segment);
  }
  return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

QString chooseAssessmentScreen(const RouteMatch& match, bool tenderRoute) {
  const AssessmentRouteArgs args = assessmentRouteArgs(match);
  if (!args.assessment) {
    brenk::logWarning(tenderRoute
                          ? QStringLiteral("[Router] /assessments/tender/:id — NO assessment in extra and no id "
                                           "param; cannot load")
                          : QStringLiteral("[Router] /assessments/:id — NO assessment in extra and no id param; "
                                           "cannot load"));
    return kAssessmentNotFoundScreen;
  }
  if (tenderRoute) return QStringLiteral("TenderAssessmentDetailScreen");
  const AssessmentRouteArgs fromExtra = assessmentFromExtra(match);
  if (fromExtra.assessment && fromExtra.assessment->category == kTenderCategory) {
    return QStringLiteral("TenderAssessmentDetailScreen");
  }
  return QStringLiteral("AssessmentDetailScreen");
}

bool filePreviewExtraUsable(const RouteMatch& match) {
  if (!match.extra.has_value()) return false;
  if (const auto* map = std::any_cast<RouteExtraMap>(&match.extra)) {
    const auto it = map->find(QStringLiteral("item"));
    return it != map->end() && it->second.has_value();
  }
  return true;
}

QList<RouteDef> buildRoutes() {
  QList<RouteDef> routes;
  auto add = [&routes](RouteDef def) {
    routes.append(std::move(def));
    return static_cast<int>(routes.size() - 1);
  };
  auto toDashboard = [](const RouteMatch&) { return std::optional<QString>(QStringLiteral("/dashboard")); };

  add({QStringLiteral("/"), QString(), -1, false, -1, toDashboard, {}});
  add({QStringLiteral("/auth/callback"), QStringLiteral("OAuthCallbackHandler")});
  add({QStringLiteral("/login"), QStringLiteral("LoginScreen")});
  add({QStringLiteral("/signup"), QStringLiteral("SignupScreen")});
  add({QStringLiteral("/reports/:reportId/edit"), QStringLiteral("ReportEditScreen")});
  add({QStringLiteral("/post-sign-in"), QStringLiteral("PostSignInLandingScreen")});
  add({QStringLiteral("/voice-recording"), QStringLiteral("VoiceRecordingScreen")});
  add({QStringLiteral("/s/:ref"), QStringLiteral("ShareResolverScreen")});
  add({QStringLiteral("/assessments"), QString(), -1, false, -1, toDashboard, {}});
  add({QStringLiteral("/file-preview"), QStringLiteral("FilePreviewScreen"), -1, true, -1, {},
       [](const RouteMatch& m) {
         return filePreviewExtraUsable(m) ? QStringLiteral("FilePreviewScreen") : kFilePreviewUnavailableScreen;
       }});
  add({QStringLiteral("/assessments/:id"), QStringLiteral("AssessmentDetailScreen"), -1, true, -1, {},
       [](const RouteMatch& m) { return chooseAssessmentScreen(m, false); }});
  add({QStringLiteral("/assessments/tender/:id"), QStringLiteral("TenderAssessmentDetailScreen"), -1, true, -1, {},
       [](const RouteMatch& m) { return chooseAssessmentScreen(m, true); }});
  add({QStringLiteral("/assessments/:assessmentId/quotes/:quoteRequestId"), QStringLiteral("QuoteRequestDetailScreen"),
       -1, true});
  add({QStringLiteral("/assessments/:assessmentId/customer-quotes/:customerQuoteId"),
       QStringLiteral("CustomerQuoteDetailScreen"), -1, true});

  // The shell's branches.
  const int dashboard = static_cast<int>(ShellBranch::dashboard);
  add({QStringLiteral("/dashboard"), QStringLiteral("DashboardScreen"), dashboard});

  const int vorta = static_cast<int>(ShellBranch::vorta);
  add({QStringLiteral("/vorta/today"), QStringLiteral("VortaTodayScreen"), vorta});
  add({QStringLiteral("/vorta/my-tasks"), QStringLiteral("VortaMyTasksScreen"), vorta});
  const int projects = add({QStringLiteral("/vorta/projects"), QStringLiteral("VortaProjectsScreen"), vorta});
  add({QStringLiteral("/vorta/file-preview"), QStringLiteral("VortaFilePreviewScreen"), vorta});
  const int project =
      add({QStringLiteral("/vorta/projects/:id"), QStringLiteral("VortaProjectDetailScreen"), vorta, false, projects});
  add({QStringLiteral("/vorta/projects/:id/issues/:issueId"), QStringLiteral("VortaIssueDetailScreen"), vorta, false,
       project});

  const int propertiesBranch = static_cast<int>(ShellBranch::properties);
  const int properties = add({QStringLiteral("/properties"), QStringLiteral("PropertiesScreen"), propertiesBranch});
  add({QStringLiteral("/properties/:propertyId"), QStringLiteral("PropertyDetailScreen"), propertiesBranch, false,
       properties, {}, [](const RouteMatch& m) {
         return recordOf<brenk::Property>(m.extra) ? QStringLiteral("PropertyDetailScreen")
                                                   : QStringLiteral("PropertiesScreen");
       }});

  add({QStringLiteral("/files"), QStringLiteral("GlobalFilesScreen"), static_cast<int>(ShellBranch::files)});

  const int recordsBranch = static_cast<int>(ShellBranch::records);
  const int records = add({QStringLiteral("/records"), QStringLiteral("RecordsScreen"), recordsBranch});
  add({QStringLiteral("/records/:recordId"), QStringLiteral("RecordDetailScreen"), recordsBranch, false, records});

  const int claimsBranch = static_cast<int>(ShellBranch::claims);
  const int claims = add({QStringLiteral("/claims"), QStringLiteral("ClaimsScreen"), claimsBranch});
  add({QStringLiteral("/claims/:eventId"), QStringLiteral("EventDetailScreen"), claimsBranch, false, claims});

  add({QStringLiteral("/schedule"), QStringLiteral("ScheduleScreen"), static_cast<int>(ShellBranch::schedule)});
  add({QStringLiteral("/analytics"), QStringLiteral("AnalyticsScreen"), static_cast<int>(ShellBranch::analytics)});

  const int settingsBranch = static_cast<int>(ShellBranch::settings);
  add({QStringLiteral("/settings/profile"), QStringLiteral("ProfileScreen"), settingsBranch});
  const int settings = add({QStringLiteral("/settings"), QStringLiteral("SettingsScreen"), settingsBranch});
  add({QStringLiteral("/settings/policies/:policyId"), QStringLiteral("PolicyDetailScreen"), settingsBranch, false,
       settings});

  add({QStringLiteral("/tickets"), QStringLiteral("TicketsScreen"), static_cast<int>(ShellBranch::tickets)});

  add({QStringLiteral("/tickets/:ticketId"), QStringLiteral("TicketDetailScreen")});
  return routes;
}

}  // namespace

QString shellBranchLabel(int branch) {
  static const QStringList labels{"dashboard", "vorta",     "properties", "files",    "records",
                                  "claims",    "schedule",  "analytics",  "settings", "tickets"};
  return branch >= 0 && branch < labels.size() ? labels[branch] : QStringLiteral("root");
}

const QList<RouteDef>& appRoutes() {
  static const QList<RouteDef> routes = buildRoutes();
  return routes;
}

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
    for (int at = i; at >= 0; at = routes[at].parent) {
      const RouteDef& def = routes[at];
      RouteMatch match;
      match.screen = def.screen;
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
  args.assessment = std::move(stub);
  return args;
}

ShellFlags shellFlagsFor(const QString& location) {
  ShellFlags flags;
  flags.showAppBar = !location.startsWith(QStringLiteral("/claims/"));
  flags.showBackButton = location == QStringLiteral("/settings/profile") ||
                         location.startsWith(QStringLiteral("/settings/policies/")) ||
                         location.startsWith(QStringLiteral("/records/")) ||
                         location.startsWith(QStringLiteral("/properties/"));
  return flags;
}

}  // namespace kestrova
