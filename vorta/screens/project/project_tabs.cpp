/*
 * Maps tab keys of the project screen to functions that build their widgets, and lists the tabs to
 * show. A lookup tries a shared table of installed factories first and falls back to a fixed table
 * of built-in ones, so another area can replace a tab at run time. Installing an empty factory
 * removes the replacement and uncovers the built-in again. Nothing is built during a lookup: the
 * widget comes into being when the caller invokes the function it got.
 */
#include "vorta/screens/project/project_tabs.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "vorta/screens/project/tabs/change_orders_tab.h"
#include "vorta/screens/project/tabs/list_tab.h"
#include "vorta/screens/project/tabs/overview_tab.h"
#include "vorta/screens/project/tabs/team_tab.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

// A tab that a later part of the module fills: its name, marked as a placeholder page.
ProjectTabFactory placeholderTab(const QString& name) {
  // The name is captured by value because the factory outlives this call; the context goes unused,
  // so the page is the same for any project.
  return [name](const ProjectTabContext&, QWidget* parent) -> QWidget* {
    auto* page = new QWidget(parent);
    page->setProperty("placeholderScreen", true);
    auto* column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(name, page);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setFont(taskFont(page, 18, QFont::Medium));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* line = new QLabel(QStringLiteral("This tab is not available yet."), page);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    return page;
  };
}

QHash<QString, ProjectTabFactory> builtInFactories() {
  QHash<QString, ProjectTabFactory> out;
  out.insert(QStringLiteral("tab_overview"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new OverviewTab(*c.container, c.projectId, parent);
  });
  out.insert(QStringLiteral("tab_list"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new ListTab(*c.container, c.navigation, c.projectId, parent);
  });
  out.insert(QStringLiteral("tab_board"), placeholderTab(QStringLiteral("Board")));
  out.insert(QStringLiteral("tab_flow"), placeholderTab(QStringLiteral("Flow")));
  out.insert(QStringLiteral("tab_gantt"), placeholderTab(QStringLiteral("Gantt")));
  out.insert(QStringLiteral("tab_files"), placeholderTab(QStringLiteral("Files")));
  out.insert(QStringLiteral("tab_team"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    // The project is looked at once, when the tab is built. An empty page made here does not turn
    // into the team tab later; the factory has to be run again once the project is there.
    if (!c.project) {
      auto* empty = new QWidget(parent);
      empty->setObjectName(QStringLiteral("team_tab_empty"));
      return empty;
    }
    return new TeamTab(*c.container, c.project, parent);
  });
  out.insert(QStringLiteral("tab_change_orders"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new ChangeOrdersTab(*c.container, c.projectId, parent);
  });
  return out;
}

// The table is created on the first call, so it is ready however early a factory is installed. It
// is handed out by reference, so changes made by one caller are seen by the next lookup.
QHash<QString, ProjectTabFactory>& installedFactories() {
  static QHash<QString, ProjectTabFactory> factories;
  return factories;
}

}  // namespace

QList<ProjectTabEntry> projectTabEntries(bool narrow) {
  using namespace projectglyphs;
  QList<ProjectTabEntry> out{{infoOutline, QStringLiteral("tab_overview"), QStringLiteral("Overview")},
                             {list, QStringLiteral("tab_list"), QStringLiteral("List")},
                             {viewColumn, QStringLiteral("tab_board"), QStringLiteral("Board")},
                             {timeline, QStringLiteral("tab_flow"), QStringLiteral("Flow")},
                             {stackedBarChart, QStringLiteral("tab_gantt"), QStringLiteral("Gantt")},
                             {folder, QStringLiteral("tab_files"), QStringLiteral("Files")},
                             {people, QStringLiteral("tab_team"), QStringLiteral("Team")},
                             {compareArrows, QStringLiteral("tab_change_orders"), QStringLiteral("Changes")}};
  // Index 2 puts the entry between List and Board. There is no built-in factory for this key, so a
  // lookup gives an empty function until one is installed.
  if (narrow) out.insert(2, {chatBubble, QStringLiteral("tab_chat"), QStringLiteral("Chat")});
  return out;
}

ProjectTabFactory projectTabFactory(const QString& key) {
  const auto installed = installedFactories().constFind(key);
  if (installed != installedFactories().constEnd()) return *installed;
  static const QHash<QString, ProjectTabFactory> builtIn = builtInFactories();
  // An unknown key gives an empty function, and calling that throws std::bad_function_call, so
  // test the result first.
  return builtIn.value(key);
}

ProjectTabFactory setProjectTabFactory(const QString& key, ProjectTabFactory factory) {
  // This reads the installed table alone: the first replacement of a built-in tab returns an empty
  // function, and passing that back later restores the built-in.
  ProjectTabFactory previous = installedFactories().value(key);
  if (factory) {
    installedFactories().insert(key, std::move(factory));
  } else {
    installedFactories().remove(key);
  }
  return previous;
}

}  // namespace vorta
