/*
 * Describes the module's pages as route records that a host can mount, each with a path, a screen
 * key and a builder that creates the view from a match and a page context. buildVortaRoutes first
 * installs the views that the project screens need, then fills the shell's children and, unless
 * embedded, a login route outside the shell. Builders wrap their screen in a plain page through
 * framedPage, and the shell's frame puts the host's content into an AppShell inside a
 * configuration scope.
 */
#include "vorta/src/vorta_routes.h"

#include <QVBoxLayout>
#include <QWidget>

#include "vorta/models/file_preview_item.h"
#include "vorta/screens/file_preview_screen.h"
#include "vorta/screens/issue_detail/issue_detail_pane.h"
#include "vorta/screens/issue_detail_screen.h"
#include "vorta/screens/my_tasks_screen.h"
#include "vorta/screens/profile_screen.h"
#include "vorta/screens/project/tabs/board_tab.h"
#include "vorta/screens/project/tabs/files_tab.h"
#include "vorta/screens/project/tabs/flow_tab.h"
#include "vorta/screens/project/tabs/gantt_tab.h"
#include "vorta/screens/project_detail_screen.h"
#include "vorta/screens/project_list_screen.h"
#include "vorta/screens/settings/settings_screen.h"
#include "vorta/screens/todays_tasks_screen.h"
#include "vorta/screens/vorta_login_screen.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/vorta_config_scope.h"

namespace vorta {

namespace {

// The page the host shows: a plain frame (the host names it after its screen) around the
// module's view, which carries the element key of its route when it has one.
QWidget* framedPage(QWidget* view, const QString& elementKey) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // Layouts bring the style's default margins, which would otherwise show as a border around the
  // view.
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout makes the page the view's parent, so deleting the page deletes the view with it.
  layout->addWidget(view);
  // Without a key the view keeps whatever object name it already has.
  if (!elementKey.isEmpty()) view->setObjectName(elementKey);
  return page;
}

// The project tabs and the issue pane that the project screens build through factories.
void installProjectViews() {
  installBoardTab();
  installFlowTab();
  installGanttTab();
  installFilesTab();
  installIssueDetailPane();
}

}  // namespace

// The extra may hold the item by value or behind a shared pointer, const or not. These are three
// distinct types, so each is asked for separately.
bool isFilePreviewExtra(const brenk::RouteMatch& match) {
  return match.extraAs<FilePreviewItem>() || match.extraAs<std::shared_ptr<const FilePreviewItem>>() ||
         match.extraAs<std::shared_ptr<FilePreviewItem>>();
}

// Copies the item out, so the result does not depend on the match staying alive. A null shared
// pointer is skipped before it is dereferenced and ends as no item.
std::optional<FilePreviewItem> filePreviewExtra(const brenk::RouteMatch& match) {
  if (const auto* item = match.extraAs<FilePreviewItem>()) return *item;
  if (const auto* shared = match.extraAs<std::shared_ptr<const FilePreviewItem>>(); shared && *shared) return **shared;
  if (const auto* shared = match.extraAs<std::shared_ptr<FilePreviewItem>>(); shared && *shared) return **shared;
  return std::nullopt;
}

VortaRoutes buildVortaRoutes(const VortaConfig& config) {
  VortaRoutes out;
  installProjectViews();
  // The shell record and the frame callback share this one copy, because the frame can be built
  // after the caller's config is gone.
  auto shared = std::make_shared<const VortaConfig>(config);
  out.shell.config = shared;

  if (!config.embedded) {
    VortaRoute login;
    // This path does not go through resolve(), so it stays "/login" whatever the base path is.
    login.def = brenk::RouteDef{QStringLiteral("/login"), screens::kLoginScreen};
    login.build = [](const brenk::RouteMatch&, const VortaPageContext& context) -> QWidget* {
      auto* screen = new VortaLoginScreen(context.container, context.navigation);
      return framedPage(screen, QString());
    };
    out.outsideShell.append(std::move(login));
  }

  QList<VortaRoute>& routes = out.shell.children;
  // Returns the index of the appended route, which a child route stores as its parent. The indices
  // hold only while routes are appended and none is inserted or removed ahead of them.
  auto add = [&routes](VortaRoute route) {
    routes.append(std::move(route));
    return static_cast<int>(routes.size() - 1);
  };
  // Captures config by reference, so it must be called only while this function runs; the page
  // builders, which live longer, do not use it. A parent of -1 is left on routes that are not
  // children.
  auto page = [&config](const QString& path, brenk::ScreenKey screen, int parent = -1) {
    brenk::RouteDef def{config.resolve(path), screen};
    def.parent = parent;
    return def;
  };
  add({page(QStringLiteral("/today"), screens::kTodaysTasksScreen), {},
       [](const brenk::RouteMatch&, const VortaPageContext& context) -> QWidget* {
         return framedPage(new TodaysTasksScreen(context.container, context.navigation), QString());
       }});
  add({page(QStringLiteral("/my-tasks"), screens::kMyTasksScreen), {},
       [](const brenk::RouteMatch&, const VortaPageContext& context) -> QWidget* {
         return framedPage(new MyTasksScreen(context.container, context.navigation), QString());
       }});
  add({page(QStringLiteral("/projects"), screens::kProjectListScreen), {},
       [](const brenk::RouteMatch&, const VortaPageContext& context) -> QWidget* {
         return framedPage(new ProjectListScreen(context.container, context.navigation), QString());
       }});
  VortaRoute preview{page(QStringLiteral("/file-preview"), screens::kFilePreviewScreen), {},
                     [](const brenk::RouteMatch& match, const VortaPageContext& context) -> QWidget* {
                       // The route shows the project list instead when the extra is no item.
                       const std::optional<FilePreviewItem> item = filePreviewExtra(match);
                       if (!item) return framedPage(new ProjectListScreen(context.container, context.navigation), QString());
                       return framedPage(new FilePreviewScreen(context.navigation, *item), QString());
                     }};
  // Makes the screen key follow the extra as the builder does: a match without any extra is keyed
  // as the project list, which is also the page it gets.
  preview.def.chooseScreen = [](const brenk::RouteMatch& match) {
    return isFilePreviewExtra(match) ? screens::kFilePreviewScreen : screens::kProjectListScreen;
  };
  add(std::move(preview));
  // For id 42 this gives "project_42". The builder below calls the same lambda, so the record's
  // element key and the view's object name cannot drift apart.
  auto projectKey = [](const brenk::RouteMatch& m) { return QStringLiteral("project_") + m.param(QStringLiteral("id")); };
  VortaPageBuilder projectPage = [projectKey](const brenk::RouteMatch& match, const VortaPageContext& context) -> QWidget* {
    auto* screen = new ProjectDetailScreen(context.container, context.navigation, match.param(QStringLiteral("id")));
    return framedPage(screen, projectKey(match));
  };
  // Must be added before the issue route, which needs this index as its parent.
  const int project =
      add({page(QStringLiteral("/projects/:id"), screens::kProjectDetailScreen), projectKey, std::move(projectPage)});
  auto issueKey = [](const brenk::RouteMatch& m) { return QStringLiteral("issue_") + m.param(QStringLiteral("issueId")); };
  VortaPageBuilder issuePage = [issueKey](const brenk::RouteMatch& match, const VortaPageContext& context) -> QWidget* {
    // The match of the child route carries both parameters, the project's id and the issue's own.
    auto* screen = new IssueDetailScreen(context.container, context.navigation, match.param(QStringLiteral("id")),
                                         match.param(QStringLiteral("issueId")));
    return framedPage(screen, issueKey(match));
  };
  // The path is written out in full from the module's root even though the route is a child; the
  // parent index alone expresses the nesting.
  add({page(QStringLiteral("/projects/:id/issues/:issueId"), screens::kIssueDetailScreen, project), issueKey,
       std::move(issuePage)});
  if (!config.embedded) {
    add({page(QStringLiteral("/settings"), screens::kSettingsScreen), {},
         [](const brenk::RouteMatch&, const VortaPageContext& context) -> QWidget* {
           return framedPage(new SettingsScreen(context.container, context.navigation), QString());
         }});
    add({page(QStringLiteral("/profile"), screens::kProfileScreen), {},
         [](const brenk::RouteMatch&, const VortaPageContext& context) -> QWidget* {
           return framedPage(new ProfileScreen(context.container, context.navigation), QString());
         }});
  }

  // Runs when the host builds the shell, with the configuration kept alive by the captured
  // pointer. The scope is the outermost widget, so the AppShell inside it finds this configuration
  // and not the default one.
  out.shell.frame = [shared](QWidget* content, const VortaPageContext& context) -> QWidget* {
    auto* scope = new VortaConfigScope(shared);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppShell(context.container, context.navigation, content, scope));
    return scope;
  };
  return out;
}

}  // namespace vorta
