#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/utils/task_filters.h"

class QWidget;

namespace vorta {

// What a tab of the project screen is built from.
struct ProjectTabContext {
  brenk::ProviderContainer* container = nullptr;
  brenk::ScreenNavigation navigation;
  QString projectId;
  std::shared_ptr<brenk::Assessment> project;  // none while the project list has none
  // Set on an issue's scoped page: the scope issue's id and its descendants. A tab then shows
  // these issues as given instead of watching the project's list.
  QString scopeIssueId;
  std::optional<IssueRecords> scopedIssues;
};

// Builds one tab's view under `parent`.
using ProjectTabFactory = std::function<QWidget*(const ProjectTabContext& context, QWidget* parent)>;

// One tab of the project screen: its icon, its key (also the tab's view key) and label.
struct ProjectTabEntry {
  char16_t icon;
  QString key;
  QString label;
};

// The tabs in order; the narrow layout adds "Chat" third.
QList<ProjectTabEntry> projectTabEntries(bool narrow);

// The factory of a tab by key ("tab_board", "tab_files", ...). The Board, Flow, Gantt and Files
// tabs start as named placeholder pages; the areas that build them install their own factory.
ProjectTabFactory projectTabFactory(const QString& key);
// Installs a factory and gives the one it replaces (none restores the built-in one).
ProjectTabFactory setProjectTabFactory(const QString& key, ProjectTabFactory factory);

}  // namespace vorta
